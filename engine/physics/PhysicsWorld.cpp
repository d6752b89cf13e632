#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

static const bool PhysicsWorld_registered_ = [] {
    World::RegisterSystemFactory(100, [](World& w) { return std::make_unique<PhysicsWorld>(w); });
    return true;
}();

namespace {
inline uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
}  // namespace

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : m_colliders)
        if (c) c->m_physics = nullptr;
}

void PhysicsWorld::Register(Collider* c) {
    if (c->m_physics) return;
    c->m_physics = this;
    c->m_serial = m_nextSerial++;
    m_colliders.push_back(c);
    m_serials.push_back(c->m_serial);
}

void PhysicsWorld::Unregister(Collider* c) {
    if (c->m_physics != this) return;
    c->m_physics = nullptr;
    // Slots stay in serial order (freed ones keep their serial), so a binary search finds it.
    auto it = std::lower_bound(m_serials.begin(), m_serials.end(), c->m_serial);
    if (it != m_serials.end() && *it == c->m_serial) {
        size_t slot = static_cast<size_t>(it - m_serials.begin());
        if (m_colliders[slot] == c) {
            m_colliders[slot] = nullptr;
            ++m_removed;
        }
    }
}

size_t PhysicsWorld::colliderCount() const { return m_colliders.size() - m_removed; }

void PhysicsWorld::FixedStep(float) { Step(); }

void PhysicsWorld::Gather() {
    if (m_removed > 64 && m_removed * 4 > m_colliders.size()) {
        m_colliders.erase(std::remove(m_colliders.begin(), m_colliders.end(), nullptr), m_colliders.end());
        m_serials.clear();
        for (Collider* c : m_colliders) m_serials.push_back(c->m_serial);
        m_removed = 0;
    }
    m_live.clear();
    m_shapes.clear();
    m_boxes.clear();
    m_objects.clear();
    m_triggers.clear();
    m_liveSerials.clear();
    // Colliders and their objects are scattered in memory: ask for the ones a few places ahead
    // while this one is worked on.
    const size_t n = m_colliders.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n && m_colliders[i + 8]) __builtin_prefetch(m_colliders[i + 8]);
        if (i + 4 < n && m_colliders[i + 4]) __builtin_prefetch(m_colliders[i + 4]->gameObject()->transform());
        Collider* c = m_colliders[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        m_live.push_back(c);
        m_shapes.push_back(c->ComputeWorldShape());
        m_boxes.push_back(m_shapes.back().Bounds());
        m_objects.push_back(c->gameObject());
        m_triggers.push_back(c->isTrigger ? 1 : 0);
        m_liveSerials.push_back(c->m_serial);
    }
}

void PhysicsWorld::Detect() {
    Gather();
    m_grid.FindPairs(m_boxes.data(), static_cast<int>(m_boxes.size()), m_pairs, [this](int i, int j) {
        size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
        if (!(m_triggers[a] | m_triggers[b]) || m_objects[a] == m_objects[b]) return false;
        return Shapes::Overlap(m_shapes[a], m_shapes[b]);
    });
}

void PhysicsWorld::FindPairs(std::vector<std::pair<Collider*, Collider*>>& out) {
    Detect();
    out.clear();
    out.reserve(m_pairs.size());
    for (auto [i, j] : m_pairs) out.emplace_back(m_live[static_cast<size_t>(i)], m_live[static_cast<size_t>(j)]);
}

void PhysicsWorld::Step() {
    if (m_stepping) return;  // a notification cannot start another step
    m_stepping = true;
    Detect();

    // Merge last step's contacts with this step's pairs (both sorted by key).
    m_nextContacts.clear();
    m_nextContacts.reserve(m_pairs.size());
    m_exits.clear();
    m_enters.clear();
    m_stays.clear();

    auto stillLive = [](const Contact& c) {
        Collider* a = c.a.get();
        Collider* b = c.b.get();
        return a && b && a->isActiveAndEnabled() && b->isActiveAndEnabled() && a->m_epoch == c.epochA &&
               b->m_epoch == c.epochB;
    };
    auto entered = [&](const std::pair<int, int>& p, uint64_t key) {
        Collider* a = m_live[static_cast<size_t>(p.first)];
        Collider* b = m_live[static_cast<size_t>(p.second)];
        m_enters.push_back(static_cast<uint32_t>(m_nextContacts.size()));
        m_nextContacts.push_back({key, a->m_epoch, b->m_epoch, a, b, Ref<Collider>(a), Ref<Collider>(b)});
    };

    size_t i = 0, k = 0;
    const size_t nOld = m_contacts.size(), nNew = m_pairs.size();
    while (i < nOld || k < nNew) {
        uint64_t newKey = UINT64_MAX;
        if (k < nNew)
            newKey = PairKey(m_liveSerials[static_cast<size_t>(m_pairs[k].first)],
                             m_liveSerials[static_cast<size_t>(m_pairs[k].second)]);
        if (i < nOld && (k >= nNew || m_contacts[i].key < newKey)) {
            // Overlap ended (or neither is a trigger any more): a leave. A collider that went
            // off in between ends its contacts without one.
            Contact& old = m_contacts[i++];
            if (stillLive(old)) m_exits.push_back(std::move(old));
        } else if (i >= nOld || newKey < m_contacts[i].key) {
            entered(m_pairs[k++], newKey);
        } else {
            // Both colliders are live this step (serials are never reused, so they are the
            // same objects): the contact lasts unless one of them was off in between.
            Contact& old = m_contacts[i++];
            const Collider* a = m_live[static_cast<size_t>(m_pairs[k].first)];
            const Collider* b = m_live[static_cast<size_t>(m_pairs[k].second)];
            if (a->m_epoch == old.epochA && b->m_epoch == old.epochB) {
                m_stays.push_back(static_cast<uint32_t>(m_nextContacts.size()));
                m_nextContacts.push_back(std::move(old));
            } else {
                entered(m_pairs[k], newKey);  // inside again
            }
            ++k;
        }
    }
    m_contacts.swap(m_nextContacts);

    // Until a collider stops being live, every contact below is known to be live and its
    // colliders' memory valid; after that, each call checks through the references.
    m_stamp = m_liveChanges;
    for (const Contact& c : m_exits) Deliver(Event::Exit, c);
    m_exits.clear();
    // m_contacts does not change while notifications run, so the indices hold.
    for (uint32_t idx : m_enters) Deliver(Event::Enter, m_contacts[idx]);
    for (uint32_t idx : m_stays) Deliver(Event::Stay, m_contacts[idx]);
    m_stepping = false;
}

void PhysicsWorld::Deliver(Event e, const Contact& c) {
    // A notification may switch colliders off, deactivate or destroy objects, or add components;
    // the contact's liveness is checked before every single call, and the component list is
    // re-read each time.
    auto live = [this, &c] {
        if (m_liveChanges == m_stamp) return true;
        Collider* a = c.a.get();
        Collider* b = c.b.get();
        return a && b && a->isActiveAndEnabled() && b->isActiveAndEnabled() && a->m_epoch == c.epochA &&
               b->m_epoch == c.epochB;
    };
    for (int side = 0; side < 2; ++side) {
        for (size_t n = 0;; ++n) {
            if (!live()) return;
            Collider* self = side == 0 ? c.rawA : c.rawB;
            Collider* other = side == 0 ? c.rawB : c.rawA;
            const auto& comps = self->gameObject()->Components();
            if (n >= comps.size()) break;
            Component* comp = comps[n].get();
            switch (e) {
                case Event::Enter: comp->OnTriggerEnter(*other); break;
                case Event::Stay: comp->OnTriggerStay(*other); break;
                case Event::Exit: comp->OnTriggerExit(*other); break;
            }
        }
    }
}

void PhysicsWorld::CollectSolids(const Aabb& area, const GameObject* exclude, std::vector<WorldShape>& out) const {
    out.clear();
    for (Collider* c : m_colliders) {
        if (!c || c->isTrigger || !c->isActiveAndEnabled() || c->gameObject() == exclude) continue;
        WorldShape s = c->ComputeWorldShape();
        if (s.Bounds().Overlaps(area)) out.push_back(s);
    }
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, bool includeTriggers) const {
    std::vector<Collider*> out;
    WorldShape probe = WorldShape::Sphere(center, radius);
    Aabb box = probe.Bounds();
    for (Collider* c : m_colliders) {
        if (!c || !c->isActiveAndEnabled() || (c->isTrigger && !includeTriggers)) continue;
        WorldShape s = c->ComputeWorldShape();
        if (s.Bounds().Overlaps(box) && Shapes::Overlap(probe, s)) out.push_back(c);
    }
    return out;
}

bool PhysicsWorld::IsInContact(const Collider& a, const Collider& b) const {
    uint32_t sa = a.m_serial, sb = b.m_serial;
    if (sa > sb) std::swap(sa, sb);
    uint64_t key = PairKey(sa, sb);
    auto it = std::lower_bound(m_contacts.begin(), m_contacts.end(), key, [](const Contact& c, uint64_t k) { return c.key < k; });
    return it != m_contacts.end() && it->key == key && it->a && it->b;
}
