#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/physics/Collider.h"
#include "engine/physics/Pose.h"
#include "engine/scene/Contained.h"
#include "engine/scene/GameObject.h"

static const bool PhysicsWorld_registered_ = [] {
    World::RegisterSystemFactory(SystemOrder::Physics, [](World& w) { return std::make_unique<PhysicsWorld>(w); });
    return true;
}();

namespace {
inline uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
inline uint32_t First(uint64_t pair) { return static_cast<uint32_t>(pair >> 32); }
inline uint32_t Second(uint64_t pair) { return static_cast<uint32_t>(pair); }
}  // namespace

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : m_colliders)
        if (c) c->m_physics = nullptr;
}

void PhysicsWorld::NoteChanged(Collider* c) {
    if (c->m_queued) return;
    c->m_queued = true;
    m_changed.push_back(c->m_slot);
}

void PhysicsWorld::Register(Collider* c) {
    if (c->m_physics) return;
    c->m_physics = this;
    c->m_serial = m_nextSerial++;
    c->m_slot = static_cast<uint32_t>(m_colliders.size());
    c->m_queued = false;
    NoteChanged(c);
    c->gameObject()->transform()->AddPoseWatcher(c);
    m_colliders.push_back(c);
    m_serials.push_back(c->m_serial);
    m_shapes.emplace_back();
    m_boxes.emplace_back();
    m_objects.push_back(c->gameObject());
    m_transforms.push_back(c->gameObject()->transform());
    m_epochs.push_back(c->m_epoch);
    m_flags.push_back(0);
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
            m_changed.push_back(static_cast<uint32_t>(slot));
            ++m_removed;
        }
    }
}

size_t PhysicsWorld::colliderCount() const { return m_colliders.size() - m_removed; }

void PhysicsWorld::FixedStep(float) { Step(); }

void PhysicsWorld::Compact() {
    constexpr uint32_t kGone = UINT32_MAX;  // the new slot of a removed collider
    m_remap.assign(m_colliders.size(), kGone);
    size_t w = 0;
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        if (!m_colliders[i]) continue;
        m_remap[i] = static_cast<uint32_t>(w);
        m_colliders[i]->m_slot = static_cast<uint32_t>(w);
        m_colliders[i]->m_queued = false;
        m_colliders[w] = m_colliders[i];
        m_serials[w] = m_serials[i];
        m_shapes[w] = m_shapes[i];
        m_boxes[w] = m_boxes[i];
        m_objects[w] = m_objects[i];
        m_transforms[w] = m_transforms[i];
        m_epochs[w] = m_epochs[i];
        // Slot numbers change: the next detection treats everyone as changed and starts afresh.
        m_flags[w] = 0;
        ++w;
    }
    m_colliders.resize(w);
    m_serials.resize(w);
    m_shapes.resize(w);
    m_boxes.resize(w);
    m_objects.resize(w);
    m_transforms.resize(w);
    m_epochs.resize(w);
    m_flags.resize(w);
    m_removed = 0;
    // Contacts carry on with their colliders' new slots, in the same order; those of removed
    // colliders would end silently anyway, and go now.
    size_t kept = 0;
    for (const Contact& c : m_contacts) {
        const uint32_t a = m_remap[First(c.key)], b = m_remap[Second(c.key)];
        if (a == kGone || b == kGone) continue;
        m_contacts[kept] = c;
        m_contacts[kept++].key = PairKey(a, b);
    }
    m_contacts.resize(kept);
    m_pairs.clear();
    m_inSync = false;
    m_staticSlots.clear();
    m_staticBoxes.clear();
    m_static.Build(m_staticBoxes.data(), 0);
    m_staticUnheardSlots.clear();
    m_staticUnheardBoxes.clear();
    m_staticUnheard.Build(m_staticUnheardBoxes.data(), 0);
    m_staticStale = 0;
    m_staticValid = false;
    m_changed.clear();
    m_dynamic.clear();  // of the old slot numbers; every slot is read next
    m_visitAll = true;
}

namespace {
// Bit-for-bit equality: a shape that compares equal gives exactly the same answers in every test.
bool SameShape(const WorldShape& x, const WorldShape& y) {
    static_assert(std::is_standard_layout_v<WorldShape>);
    constexpr size_t kWords = 19;
    static_assert(sizeof(WorldShape) == offsetof(WorldShape, a) + kWords * sizeof(float), "the floats must be contiguous");
    uint32_t a[kWords], b[kWords];
    std::memcpy(a, &x.a, sizeof a);
    std::memcpy(b, &y.a, sizeof b);
    uint32_t diff = static_cast<uint32_t>(x.kind != y.kind);
    for (size_t k = 0; k < kWords; ++k) diff |= a[k] ^ b[k];
    return diff == 0;
}
bool SameBox(const Aabb& x, const Aabb& y) {
    static_assert(sizeof(Aabb) == 6 * sizeof(float));
    uint32_t a[6], b[6];
    std::memcpy(a, &x, sizeof a);
    std::memcpy(b, &y, sizeof b);
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]) | (a[4] ^ b[4]) | (a[5] ^ b[5])) == 0;
}
}  // namespace

void PhysicsWorld::Gather() {
    if (m_removed > 64 && m_removed * 4 > m_colliders.size() && !m_notifying) Compact();
    // What to read: only the changed slots. A collider that told of no change is live, with the
    // shape, trigger flag and listeners it had; one outside the static grid keeps its place in
    // the outside list, looked at through the flat lists only (its own memory is not touched).
    const size_t n = m_colliders.size();
    m_visit.clear();
    for (uint32_t s : m_changed)
        if (Collider* c = m_colliders[s]) c->m_queued = false;
    // When most of them changed, sorting the list costs more than looking at every slot.
    if (m_visitAll || m_changed.size() * 4 > n) {
        m_visit.resize(n);
        for (size_t i = 0; i < n; ++i) m_visit[i] = static_cast<uint32_t>(i);
    } else {
        // Ascending, each once (the list may hold a slot twice: a collider removed after it was
        // queued).
        std::sort(m_changed.begin(), m_changed.end());
        m_visit.assign(m_changed.begin(), std::unique(m_changed.begin(), m_changed.end()));
    }
    m_changed.clear();
    m_visitAll = false;
    m_epochChanged = false;
    m_outside.swap(m_dynamic);
    m_dynamic.clear();
    m_dynamicBoxes.clear();
    m_dynamicTags.clear();
    bool copying = false;
    auto keepOutside = [&](size_t i, uint8_t now) {
        // While the slots outside the static grid are all the slots so far, m_boxes itself
        // is the list of their boxes; it is copied from the first gap on.
        if (!copying && m_dynamic.size() != i) {
            m_dynamicBoxes.assign(m_boxes.begin(), m_boxes.begin() + static_cast<std::ptrdiff_t>(m_dynamic.size()));
            copying = true;
        }
        if (copying) m_dynamicBoxes.push_back(m_boxes[i]);
        m_dynamic.push_back(static_cast<uint32_t>(i));
        m_dynamicTags.push_back(now & (kTrigger | kMoved));
    };
    // Colliders and their transforms are scattered in memory: ask for the ones some places
    // ahead while this one is worked on (both addresses are at hand, so the requests overlap).
    constexpr size_t kAhead = 12;
    const size_t visits = m_visit.size(), outside = m_outside.size();
    size_t v = 0, o = 0;
    while (v < visits || o < outside) {
        if (v == visits || (o < outside && m_outside[o] < m_visit[v])) {
            // Outside the grid at the last detection and unchanged since: still now.
            const size_t i = m_outside[o++];
            const uint8_t was = m_flags[i];
            if (was & kInStatic) continue;  // taken into the grid after the last detection
            const uint8_t now = static_cast<uint8_t>((was & ~kMoved) | kStill);
            m_flags[i] = now;
            keepOutside(i, now);
            continue;
        }
        if (o < outside && m_outside[o] == m_visit[v]) ++o;
        if (v + kAhead < visits && m_colliders[m_visit[v + kAhead]]) {
            const char* c = reinterpret_cast<const char*>(m_colliders[m_visit[v + kAhead]]);
            const char* t = reinterpret_cast<const char*>(m_transforms[m_visit[v + kAhead]]);
            __builtin_prefetch(c);
            __builtin_prefetch(c + 64);
            __builtin_prefetch(t);
            __builtin_prefetch(t + 64);
        }
        const size_t i = m_visit[v++];
        Collider* c = m_colliders[i];
        const uint8_t was = m_flags[i];
        if (!c || !c->isActiveAndEnabled()) {
            if (was & kInStatic) ++m_staticStale;
            m_flags[i] = 0;
            continue;
        }
        const uint8_t trigger = c->isTrigger() ? kTrigger : 0;
        const uint32_t pose = m_transforms[i]->poseVersion();
        uint8_t now = static_cast<uint8_t>(kLive | kStill | trigger | (was & kInStatic));
        // Neither the pose nor the shaping fields changed: the shape kept is the one.
        if (!((was & kLive) && (was & kTrigger) == trigger && c->SameAsSeen(pose))) {
            const WorldShape shape = c->ShapeAt(WorldPose(m_transforms[i]));
            const Aabb box = shape.Bounds();
            c->Seen(pose);
            // Most moved colliders already differ in their bounds.
            if (!((was & kLive) && (was & kTrigger) == trigger && SameBox(box, m_boxes[i]) && SameShape(shape, m_shapes[i]))) {
                if (was & kInStatic) ++m_staticStale;
                now = static_cast<uint8_t>(kLive | trigger | kMoved);
                m_shapes[i] = shape;
                m_boxes[i] = box;
            }
        }
        // Whether anyone hears its contacts with its like changes only with the components of
        // its object (which tell the collider); its pairs are searched again then.
        if (!c->m_unheardKnown) {
            c->m_unheard = m_objects[i]->TriggersAmongThemselvesUnheard();
            c->m_unheardKnown = true;
        }
        const uint8_t unheard = c->m_unheard ? kUnheard : 0;
        if (!(now & kMoved) && (was & kUnheard) != unheard) {
            if (was & kInStatic) ++m_staticStale;
            now = static_cast<uint8_t>(kLive | trigger | kMoved);
        }
        now = static_cast<uint8_t>(now | unheard);
        m_flags[i] = now;
        m_epochChanged |= m_epochs[i] != c->m_epoch;
        m_epochs[i] = c->m_epoch;
        if (!(now & kInStatic)) keepOutside(i, now);
    }
    m_dynamicBoxData = copying ? m_dynamicBoxes.data() : m_boxes.data();
}

bool PhysicsWorld::Qualifies(uint32_t a, uint32_t b) const {
    if (!((m_flags[a] | m_flags[b]) & kTrigger) || (m_flags[a] & m_flags[b] & kUnheard) || m_objects[a] == m_objects[b]) return false;
    return Shapes::Overlap(m_shapes[a], m_shapes[b]);
}

void PhysicsWorld::RebuildStatic() {
    m_staticSlots.clear();
    m_staticBoxes.clear();
    m_staticUnheardSlots.clear();
    m_staticUnheardBoxes.clear();
    for (size_t i = 0; i < m_flags.size(); ++i) {
        uint8_t& f = m_flags[i];
        if ((f & (kLive | kMoved)) == kLive) {
            f = static_cast<uint8_t>(f | kInStatic);
            const bool unheard = f & kUnheard;
            (unheard ? m_staticUnheardSlots : m_staticSlots).push_back(static_cast<uint32_t>(i));
            (unheard ? m_staticUnheardBoxes : m_staticBoxes).push_back(m_boxes[i]);
        } else {
            f = static_cast<uint8_t>(f & ~kInStatic);
        }
    }
    m_static.Build(m_staticBoxes.data(), static_cast<int>(m_staticBoxes.size()));
    m_staticUnheard.Build(m_staticUnheardBoxes.data(), static_cast<int>(m_staticUnheardBoxes.size()));
    m_staticStale = 0;
    m_staticValid = true;
}

void PhysicsWorld::PairsOutsideTheGrid() {
    m_dynamicPairs.clear();
    const int n = static_cast<int>(m_dynamic.size());
    // The grid drops the pairs without a trigger and those of two unchanged colliders. The
    // shapes of the candidates are scattered: the ones some places ahead are asked for early.
    auto among = [this](const Aabb* boxes, const uint8_t* tags, int count, const int* index) {
        const auto& cand = m_grid.Candidates(boxes, tags, kTrigger | kMoved, count);
        auto at = [index](int i) { return index ? index[i] : i; };
        constexpr size_t kAhead = 8;
        auto shapeOf = [this](int i) -> const WorldShape& { return m_shapes[m_dynamic[static_cast<size_t>(i)]]; };
        for (size_t q = 0; q < cand.size(); ++q) {
            if (q + kAhead < cand.size()) {
                for (int i : {cand[q + kAhead].first, cand[q + kAhead].second}) {
                    const char* p = reinterpret_cast<const char*>(&shapeOf(at(i)));
                    __builtin_prefetch(p);
                    __builtin_prefetch(p + sizeof(WorldShape) - 1);
                }
            }
            const int i = at(cand[q].first), j = at(cand[q].second);
            const uint32_t a = m_dynamic[static_cast<size_t>(i)], b = m_dynamic[static_cast<size_t>(j)];
            if (Qualifies(a, b)) m_dynamicPairs.emplace_back(i, j);
        }
    };
    m_heardIndex.clear();
    m_unheardIndex.clear();
    for (int i = 0; i < n; ++i) (m_flags[m_dynamic[static_cast<size_t>(i)]] & kUnheard ? m_unheardIndex : m_heardIndex).push_back(i);
    if (m_unheardIndex.size() < 2) {
        among(m_dynamicBoxData, m_dynamicTags.data(), n, nullptr);
        return;
    }
    // Unheard colliders (a pile of pickups) never pair with each other, so they are not searched
    // among themselves at all: the others are, and each of the others is looked up among them.
    m_splitBoxes.clear();
    m_splitTags.clear();
    for (int i : m_heardIndex) {
        m_splitBoxes.push_back(m_dynamicBoxData[i]);
        m_splitTags.push_back(m_dynamicTags[static_cast<size_t>(i)]);
    }
    among(m_splitBoxes.data(), m_splitTags.data(), static_cast<int>(m_heardIndex.size()), m_heardIndex.data());
    m_splitBoxes.clear();
    for (int i : m_unheardIndex) m_splitBoxes.push_back(m_dynamicBoxData[i]);
    m_unheardGrid.Build(m_splitBoxes.data(), static_cast<int>(m_splitBoxes.size()));
    for (int h : m_heardIndex) {
        const uint32_t a = m_dynamic[static_cast<size_t>(h)];
        m_unheardGrid.ForEachOverlap(m_dynamicBoxData[h], [&](int k) {
            const int u = m_unheardIndex[static_cast<size_t>(k)];
            const uint32_t b = m_dynamic[static_cast<size_t>(u)];
            if (!((m_flags[a] | m_flags[b]) & kMoved)) return;  // kept from the last detection
            if (Qualifies(std::min(a, b), std::max(a, b))) m_dynamicPairs.emplace_back(std::min(h, u), std::max(h, u));
        });
    }
}

void PhysicsWorld::Detect() {
    Gather();

    // Pairs of two unchanged colliders are what they were; the others (a few: those of the
    // colliders that moved) are dropped and searched again.
    const size_t before = m_pairs.size();
    m_dropped.resize(before);
    size_t dropped = 0;
    {
        // Through plain pointers: the flags are bytes, which the compiler must assume any store
        // may change.
        const uint8_t* flags = m_flags.data();
        uint64_t* drop = m_dropped.data();
        for (const uint64_t p : m_pairs)
            if (!(flags[First(p)] & flags[Second(p)] & kStill)) drop[dropped++] = p;
    }
    m_dropped.resize(dropped);

    // Pairs with at least one changed collider: among those outside the static grid, and
    // between the changed ones and the grid's members.
    m_fresh.clear();
    m_queried.clear();
    if (m_dynamic.size() >= 2) {
        const int n = static_cast<int>(m_dynamic.size());
        PairsOutsideTheGrid();
        m_grid.SortPairs(m_dynamicPairs, n);
        // m_dynamic is ascending, so the pairs stay ordered as slots.
        m_fresh.resize(m_dynamicPairs.size());
        for (size_t q = 0; q < m_dynamicPairs.size(); ++q)
            m_fresh[q] = PairKey(m_dynamic[static_cast<size_t>(m_dynamicPairs[q].first)], m_dynamic[static_cast<size_t>(m_dynamicPairs[q].second)]);
    }
    size_t stillOutside = 0;
    if (m_static.size() + m_staticUnheard.size() > 0) {
        for (uint32_t a : m_dynamic) {
            if (!(m_flags[a] & kMoved)) {
                ++stillOutside;
                continue;
            }
            auto query = [this, a](const std::vector<uint32_t>& slots) {
                return [this, a, &slots](int k) {
                    const uint32_t s = slots[static_cast<size_t>(k)];
                    if (!(m_flags[s] & kInStatic)) return;
                    const uint32_t lo = std::min(a, s), hi = std::max(a, s);
                    if (Qualifies(lo, hi)) m_queried.push_back(PairKey(lo, hi));
                };
            };
            m_static.ForEachOverlap(m_boxes[a], query(m_staticSlots));
            // Two unheard colliders never make a contact: a moving one is not even shown the
            // still ones (a pile of pickups would cost it one test each).
            if (!(m_flags[a] & kUnheard)) m_staticUnheard.ForEachOverlap(m_boxes[a], query(m_staticUnheardSlots));
        }
    } else {
        for (uint32_t a : m_dynamic) stillOutside += !(m_flags[a] & kMoved);
    }
    // The pairs among the outside colliders come out ordered; the grid's answers do not.
    if (!m_queried.empty()) {
        std::sort(m_queried.begin(), m_queried.end());
        m_merged.resize(m_fresh.size() + m_queried.size());
        std::merge(m_fresh.begin(), m_fresh.end(), m_queried.begin(), m_queried.end(), m_merged.begin());
        m_fresh.swap(m_merged);
    }
    // The pairs of the changed colliders found again just as they were (the kept ones are the
    // rest of the last list): the list is the last one. With no collider off and on again
    // either, the contacts, if they were the last list, are this one.
    m_pairsChanged = m_fresh != m_dropped;
    if (m_pairsChanged) {
        // The last list without the dropped pairs (met in the same order), merged with the fresh.
        m_merged.resize(before - dropped + m_fresh.size());
        uint64_t* out = m_merged.data();
        const uint64_t *d = m_dropped.data(), *dEnd = d + dropped, *f = m_fresh.data(), *fEnd = f + m_fresh.size();
        for (const uint64_t p : m_pairs) {
            if (d != dEnd && *d == p) {
                ++d;
                continue;
            }
            while (f != fEnd && *f < p) *out++ = *f++;
            *out++ = p;
        }
        while (f != fEnd) *out++ = *f++;
        m_pairs.swap(m_merged);
    }

    const size_t members = m_staticSlots.size() + m_staticUnheardSlots.size();
    if (!m_staticValid || stillOutside > 16 + members / 8 || m_staticStale > 16 + members / 4) RebuildStatic();
}

void PhysicsWorld::FindPairs(std::vector<std::pair<Collider*, Collider*>>& out) {
    Detect();
    if (m_pairsChanged || m_epochChanged) m_inSync = false;
    out.clear();
    out.reserve(m_pairs.size());
    for (const uint64_t p : m_pairs) out.emplace_back(m_colliders[First(p)], m_colliders[Second(p)]);
}

bool PhysicsWorld::Holds(uint32_t slot, const Collider* raw, uint32_t epoch) const {
    // The pointer is compared before it is followed: the collider may be gone.
    return slot < m_colliders.size() && m_colliders[slot] == raw && raw->isActiveAndEnabled() && raw->m_epoch == epoch;
}

PhysicsWorld::Contact PhysicsWorld::Begun(uint64_t pair) const {
    const uint32_t a = First(pair), b = Second(pair);
    return {pair, m_epochs[a], m_epochs[b], m_colliders[a], m_colliders[b], m_objects[a], m_objects[b]};
}

void PhysicsWorld::Diff() {
    // Merge last step's contacts with this step's pairs (both sorted by key).
    const size_t nOld = m_contacts.size(), nNew = m_pairs.size();
    m_nextContacts.resize(nNew);
    Contact* next = m_nextContacts.data();
    const Contact* old = m_contacts.data();
    const uint64_t* pairs = m_pairs.data();
    auto entered = [&](size_t k) {
        m_enters.push_back(static_cast<uint32_t>(k));
        next[k] = Begun(pairs[k]);
    };
    size_t i = 0, k = 0;
    while (i < nOld && k < nNew) {
        const uint64_t p = pairs[k];
        if (old[i].key < p) {
            // Overlap ended (or neither is a trigger any more): a leave. A collider that went
            // off in between ends its contacts without one.
            if (Live(old[i])) m_exits.push_back(old[i]);
            ++i;
        } else if (p < old[i].key) {
            entered(k++);
        } else {
            // Both colliders are live this step (slots are never reused, so they are the same
            // objects): the contact lasts unless one of them was off in between.
            if (m_epochs[First(p)] == old[i].epochA && m_epochs[Second(p)] == old[i].epochB)
                next[k] = old[i];
            else
                entered(k);  // inside again
            ++i;
            ++k;
        }
    }
    for (; i < nOld; ++i)
        if (Live(old[i])) m_exits.push_back(old[i]);
    for (; k < nNew; ++k) entered(k);
    m_contacts.swap(m_nextContacts);
}

void PhysicsWorld::Patch() {
    // The contacts are the last pairs, in the same epochs: the new list is the old one without
    // the dropped pairs and with the fresh ones (a pair in both lasts).
    const Contact* old = m_contacts.data();
    const size_t nOld = m_contacts.size();
    m_nextContacts.resize(m_pairs.size());
    Contact* next = m_nextContacts.data();
    size_t i = 0, o = 0, d = 0, f = 0;
    const size_t nd = m_dropped.size(), nf = m_fresh.size();
    // The changes are a good part of the list (a moved collider drops and finds its pairs),
    // so the runs between them are short: walked, not searched.
    auto copyBelow = [&](uint64_t key) {
        while (i < nOld && old[i].key < key) next[o++] = old[i++];
    };
    while (d < nd || f < nf) {
        const uint64_t dk = d < nd ? m_dropped[d] : UINT64_MAX, fk = f < nf ? m_fresh[f] : UINT64_MAX;
        const uint64_t key = std::min(dk, fk);
        copyBelow(key);
        if (dk <= fk && (i == nOld || old[i].key != key)) {
            // Not the list it should be (cannot happen while the contacts are the pairs): the
            // whole merge tells what changed.
            m_exits.clear();
            m_enters.clear();
            Diff();
            return;
        }
        if (dk == fk) {
            // Moved, and still overlapping: it stays (it was live in these epochs).
            next[o++] = old[i++];
            ++d;
            ++f;
        } else if (dk < fk) {
            if (Live(old[i])) m_exits.push_back(old[i]);
            ++i;
            ++d;
        } else {
            m_enters.push_back(static_cast<uint32_t>(o));
            next[o++] = Begun(key);
            ++f;
        }
    }
    while (i < nOld) next[o++] = old[i++];
    m_contacts.swap(m_nextContacts);
}

template <PhysicsWorld::Event E>
inline bool PhysicsWorld::Tell(const Contact& c, GameObject* owner, Collider& other) {
    // A notification may switch colliders off, deactivate or destroy objects, or add components;
    // the contact's liveness is checked before every single call (and before the object is
    // touched: a handler may have freed it), and the component list is read again each time.
    for (size_t n = 0;; ++n) {
        if (m_someoneOff && !Live(c)) return false;
        const auto& listeners = owner->TriggerListeners();
        if (n >= listeners.size()) return true;
        Component* comp = listeners[n];
        if constexpr (E == Event::Enter) RunContained(comp, "OnTriggerEnter", [&] { comp->OnTriggerEnter(other); });
        if constexpr (E == Event::Stay) RunContained(comp, "OnTriggerStay", [&] { comp->OnTriggerStay(other); });
        if constexpr (E == Event::Exit) RunContained(comp, "OnTriggerExit", [&] { comp->OnTriggerExit(other); });
    }
}

template <PhysicsWorld::Event E>
inline void PhysicsWorld::Deliver(const Contact& c) {
    if (Tell<E>(c, c.objA, *c.rawB)) Tell<E>(c, c.objB, *c.rawA);
}

void PhysicsWorld::Step() {
    if (m_stepping) return;  // a notification cannot start another step
    m_stepping = true;
    Detect();
    m_exits.clear();
    m_enters.clear();
    // Most steps change no contact at all: then every one of them simply stays. Otherwise, when
    // the contacts were the last pairs, only the pairs that changed are looked at.
    if (!m_inSync || m_epochChanged)
        Diff();
    else if (m_pairsChanged)
        Patch();
    m_inSync = true;

    // Until a collider stops being live, every contact below is known to be live and its
    // colliders' memory valid; after that, each call checks the contact first.
    m_someoneOff = false;
    m_notifying = true;
    for (size_t q = 0; q < m_exits.size(); ++q) Deliver<Event::Exit>(m_exits[q]);
    m_exits.clear();
    // m_contacts does not change while notifications run, so the indices hold. The stays are
    // the contacts between the enters.
    const Contact* contacts = m_contacts.data();
    const size_t n = m_contacts.size();
    for (const uint32_t q : m_enters) Deliver<Event::Enter>(contacts[q]);
    size_t q = 0;
    for (const uint32_t enter : m_enters) {
        for (; q < enter; ++q) Deliver<Event::Stay>(contacts[q]);
        q = enter + 1;
    }
    for (; q < n; ++q) Deliver<Event::Stay>(contacts[q]);
    m_notifying = false;
    m_stepping = false;
}

bool PhysicsWorld::KeptShape(size_t slot) const {
    return (m_flags[slot] & kLive) && m_colliders[slot]->SameAsSeen(m_transforms[slot]->poseVersion());
}

const std::vector<uint32_t>& PhysicsWorld::QuerySlots(const Aabb& area) const {
    std::vector<uint32_t>& out = m_querySlots;
    out.clear();
    const bool finite = std::isfinite(area.min.x) && std::isfinite(area.min.y) && std::isfinite(area.min.z) &&
                        std::isfinite(area.max.x) && std::isfinite(area.max.y) && std::isfinite(area.max.z);
    if (m_visitAll || !finite) {
        out.resize(m_colliders.size());
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint32_t>(i);
        return out;
    }
    out.insert(out.end(), m_dynamic.begin(), m_dynamic.end());
    out.insert(out.end(), m_changed.begin(), m_changed.end());
    m_static.ForEachOverlap(area, [this, &out](int k) {
        const uint32_t s = m_staticSlots[static_cast<size_t>(k)];
        if (m_flags[s] & kInStatic) out.push_back(s);
    });
    m_staticUnheard.ForEachOverlap(area, [this, &out](int k) {
        const uint32_t s = m_staticUnheardSlots[static_cast<size_t>(k)];
        if (m_flags[s] & kInStatic) out.push_back(s);
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void PhysicsWorld::CollectSolids(const Aabb& area, const GameObject* exclude, std::vector<WorldShape>& out) const {
    out.clear();
    for (uint32_t i : QuerySlots(area)) {
        Collider* c = m_colliders[i];
        if (!c || c->isTrigger() || !c->isActiveAndEnabled() || m_objects[i] == exclude) continue;
        if (KeptShape(i)) {
            if (m_boxes[i].Overlaps(area)) out.push_back(m_shapes[i]);
            continue;
        }
        WorldShape s = c->ComputeWorldShape();
        if (s.Bounds().Overlaps(area)) out.push_back(s);
    }
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, bool includeTriggers) const {
    std::vector<Collider*> out;
    WorldShape probe = WorldShape::Sphere(center, radius);
    Aabb box = probe.Bounds();
    for (uint32_t i : QuerySlots(box)) {
        Collider* c = m_colliders[i];
        if (!c || !c->isActiveAndEnabled() || (c->isTrigger() && !includeTriggers)) continue;
        if (KeptShape(i)) {
            if (m_boxes[i].Overlaps(box) && Shapes::Overlap(probe, m_shapes[i])) out.push_back(c);
            continue;
        }
        WorldShape s = c->ComputeWorldShape();
        if (s.Bounds().Overlaps(box) && Shapes::Overlap(probe, s)) out.push_back(c);
    }
    return out;
}

bool PhysicsWorld::IsInContact(const Collider& a, const Collider& b) const {
    if (a.m_physics != this || b.m_physics != this) return false;
    uint32_t sa = a.m_slot, sb = b.m_slot;
    if (sa > sb) std::swap(sa, sb);
    uint64_t key = PairKey(sa, sb);
    auto it = std::lower_bound(m_contacts.begin(), m_contacts.end(), key, [](const Contact& c, uint64_t k) { return c.key < k; });
    return it != m_contacts.end() && it->key == key;
}
