#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace physics_world_test {

// The detection keeps the pairs of colliders that did not change since the last step and
// searches again only around those that did. These tests churn a scene in every way a collider
// can change (moving, a moving parent, resizing, trigger flag, switching off and on, objects
// deactivated, destroyed and created) and hold every step against a search of all pairs.

namespace {

// Notes every notification as (event, this object, the other object).
using Note = std::tuple<int, const GameObject*, const GameObject*>;
class ContactLog : public Component {
public:
    std::vector<Note>* log = nullptr;
    void OnTriggerEnter(Collider& o) override { Add(0, o); }
    void OnTriggerStay(Collider& o) override { Add(1, o); }
    void OnTriggerExit(Collider& o) override { Add(2, o); }
    static void Describe(TypeBuilder<ContactLog>&) {}

private:
    void Add(int e, Collider& o) {
        if (log) log->emplace_back(e, gameObject(), o.gameObject());
    }
};
STONEWOOD_COMPONENT(ContactLog, "PhysicsTestContactLog");
// A log that heeds only objects carrying a ContactBadge: two objects with only such logs, and
// no badge, never make a contact.
class ContactBadge : public Component {
public:
    static void Describe(TypeBuilder<ContactBadge>&) {}
};
STONEWOOD_COMPONENT(ContactBadge, "PhysicsTestContactBadge");
class PickyContactLog : public ContactLog {
public:
    static void Describe(TypeBuilder<PickyContactLog>& t) { t.HearsTriggersOnlyFrom<ContactBadge>(); }
};
STONEWOOD_COMPONENT(PickyContactLog, "PhysicsTestPickyContactLog");
// A handler that heeds everyone and notes nothing.
class HeedsEveryone : public Component {
public:
    void OnTriggerEnter(Collider&) override {}
    static void Describe(TypeBuilder<HeedsEveryone>&) {}
};
STONEWOOD_COMPONENT(HeedsEveryone, "PhysicsTestHeedsEveryone");

struct Scene {
    World world;
    PhysicsWorld* physics = world.GetSystem<PhysicsWorld>();
    RandomGenerator rng{99};
    std::vector<Collider*> colliders;  // creation order, destroyed ones dropped
    std::vector<GameObject*> movers, parents;
    std::vector<Note> log;
    float half = 20;

    Collider* Add(GameObject* go, int kind) {
        Collider* c = nullptr;
        if (kind == 0) {
            auto* s = go->AddComponent<SphereCollider>();
            s->SetRadius(rng.Range(0.3f, 1.2f));
            c = s;
        } else if (kind == 1) {
            auto* b = go->AddComponent<BoxCollider>();
            b->SetSize({rng.Range(0.5f, 2.0f), rng.Range(0.5f, 2.0f), rng.Range(0.5f, 2.0f)});
            c = b;
        } else {
            auto* k = go->AddComponent<CapsuleCollider>();
            k->SetRadius(rng.Range(0.2f, 0.6f));
            k->SetHeight(rng.Range(1.0f, 3.0f));
            k->SetDirection(rng.Range(0, 3));
            c = k;
        }
        c->SetTrigger(rng.Range(0, 10) < 3);
        colliders.push_back(c);
        return c;
    }
    GameObject* Object(Transform* parent = nullptr) {
        GameObject* go = world.CreateObject("C", parent);
        go->transform()->SetLocalPosition({rng.Range(-half, half), rng.Range(0.0f, 1.0f), rng.Range(-half, half)});
        go->transform()->SetLocalEulerAngles({0, rng.Range(0.0f, 360.0f), 0});
        // Every third object heeds only badge carriers, some objects carry a badge.
        const int k = made++;
        if (k % 3 == 0) go->AddComponent<PickyContactLog>()->log = &log;
        else go->AddComponent<ContactLog>()->log = &log;
        if (k % 11 == 0) go->AddComponent<ContactBadge>();
        return go;
    }
    int made = 0;
    void Populate(int n) {
        for (int i = 0; i < n; ++i) {
            GameObject* go = Object();
            Add(go, i % 3);
            if (i % 7 == 0) Add(go, (i + 1) % 3);  // two colliders on one object: never a pair
            if (i % 5 == 0) movers.push_back(go);
        }
        // Parents that move with colliders below them whose own transforms never change.
        for (int i = 0; i < 6; ++i) {
            GameObject* p = Object();
            parents.push_back(p);
            for (int k = 0; k < 3; ++k) {
                GameObject* child = Object(p->transform());
                child->transform()->SetLocalPosition({rng.Range(-2.0f, 2.0f), 0, rng.Range(-2.0f, 2.0f)});
                Add(child, k);
            }
        }
        // One large zone, larger than many grid cells.
        GameObject* zone = Object();
        zone->transform()->SetPosition({0, 0, 0});
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({18, 3, 6});
        box->SetTrigger(true);
        colliders.push_back(box);
    }

    // All qualifying pairs by brute force, as collider pointers in creation order.
    std::vector<std::pair<Collider*, Collider*>> AllPairs() const {
        std::vector<WorldShape> shapes;
        std::vector<Aabb> bounds;
        for (Collider* c : colliders) {
            shapes.push_back(c->ComputeWorldShape());
            bounds.push_back(shapes.back().Bounds());
        }
        std::vector<std::pair<Collider*, Collider*>> out;
        for (size_t i = 0; i < colliders.size(); ++i) {
            Collider* a = colliders[i];
            if (!a->isActiveAndEnabled()) continue;
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                Collider* b = colliders[j];
                if (!bounds[i].Overlaps(bounds[j]) || !b->isActiveAndEnabled() || !(a->isTrigger() || b->isTrigger()) ||
                    a->gameObject() == b->gameObject() ||
                    (a->gameObject()->TriggersAmongThemselvesUnheard() && b->gameObject()->TriggersAmongThemselvesUnheard()))
                    continue;
                if (Shapes::Overlap(shapes[i], shapes[j])) out.emplace_back(a, b);
            }
        }
        return out;
    }

    // One round of changes before a step; `round` picks which.
    void Churn(int round) {
        const float dt = World::kFixedStep;
        for (size_t i = 0; i < movers.size(); ++i) {
            if ((static_cast<int>(i) + round) % 4 == 0) continue;  // some pause now and then
            Transform* t = movers[i]->transform();
            float a = 0.37f * static_cast<float>(i);
            t->SetPosition(t->position() + Vector3(std::cos(a), 0, std::sin(a)) * (6.0f * dt));
        }
        if (round % 3 == 0)
            for (GameObject* p : parents) p->transform()->Rotate({0, 7.0f, 0});
        if (round % 5 == 1) parents[static_cast<size_t>(round) % parents.size()]->transform()->Translate({0.4f, 0, 0});
        auto pick = [&] { return colliders[static_cast<size_t>(rng.Range(0, static_cast<int>(colliders.size())))]; };
        switch (round % 6) {
            case 0: {
                Collider* c = pick();
                c->SetEnabled(!c->enabled());
                break;
            }
            case 1: {
                Collider* c = pick();
                c->SetTrigger(!c->isTrigger());
                break;
            }
            case 2:
                if (auto* s = dynamic_cast<SphereCollider*>(pick())) s->SetRadius(s->radius() * 1.5f);
                break;
            case 3: {
                GameObject* go = pick()->gameObject();
                go->SetActive(!go->activeSelf());
                break;
            }
            case 4: pick()->SetCenter({0.3f, 0, 0}); break;
            case 5: pick()->gameObject()->AddComponent<HeedsEveryone>(); break;
            default: break;
        }
        if (round % 8 == 5) {
            // A component whose going changes who hears the object's contacts: its badge, or a
            // handler that heeds everyone. Its colliders may be still and outside any grid.
            for (int tries = 0; tries < 30; ++tries) {
                GameObject* go = pick()->gameObject();
                Component* c = go->GetComponent<ContactBadge>();
                if (!c) c = go->GetComponent<HeedsEveryone>();
                if (!c) continue;
                world.Destroy(c);
                world.Step(0);  // destroys happen at the end of a frame
                break;
            }
        }
    }
};

// Removes destroyed colliders from the scene's list and creates new ones, enough of both over
// the run to make the world pack its collider table several times.
void Replace(Scene& s, int count) {
    for (int k = 0; k < count; ++k) {
        size_t i = static_cast<size_t>(s.rng.Range(0, static_cast<int>(s.colliders.size())));
        GameObject* go = s.colliders[i]->gameObject();
        if (go->transform()->childCount() > 0 || go->transform()->parent()) continue;
        std::erase_if(s.colliders, [go](Collider* c) { return c->gameObject() == go; });
        std::erase(s.movers, go);
        s.world.Destroy(go);
    }
    s.world.Step(0);  // destroys happen at the end of a frame
    for (int k = 0; k < count; ++k) {
        GameObject* go = s.Object();
        s.Add(go, k % 3);
        if (k % 2 == 0) s.movers.push_back(go);
    }
}

TEST(PhysicsWorldCache, PairsMatchAFullSearchThroughEveryKindOfChange) {
    Scene s;
    s.Populate(300);
    std::vector<std::pair<Collider*, Collider*>> pairs;
    for (int round = 0; round < 160; ++round) {
        s.Churn(round);
        if (round % 20 == 10) Replace(s, 40);
        s.physics->Step();
        s.physics->FindPairs(pairs);  // nothing changed since the step: the same pairs again
        ASSERT_EQ(pairs, s.AllPairs()) << "round " << round;
    }
    EXPECT_GT(pairs.size(), 20u);
}

TEST(PhysicsWorldCache, NotificationsFollowTheContactsOfAFullSearch) {
    // The journal of a churned scene against one derived from full searches: leaves (pairs
    // gone while both are still live), then enters, then stays, each in creation order, the
    // first collider's object first.
    Scene s;
    s.Populate(200);
    std::vector<std::pair<Collider*, Collider*>> before;  // last step's contacts, in order
    for (int round = 0; round < 150; ++round) {
        s.Churn(round);
        if (round % 6 == 0) s.Churn(round + 1);  // sometimes two changes at once
        if (round % 15 == 7) {
            // Objects destroyed and created, enough for the world to pack its slots: the
            // contacts of the survivors carry on, those of the destroyed end without a word.
            // (Known by creation order: a new collider may take a destroyed one's memory.)
            std::vector<std::pair<uint64_t, uint64_t>> orders;
            for (auto& p : before) orders.emplace_back(p.first->CreationOrder(), p.second->CreationOrder());
            Replace(s, 40);
            auto find = [&](uint64_t order) -> Collider* {
                for (Collider* c : s.colliders)
                    if (c->CreationOrder() == order) return c;
                return nullptr;
            };
            before.clear();
            for (auto [a, b] : orders)
                if (Collider *ca = find(a), *cb = find(b); ca && cb) before.emplace_back(ca, cb);
        }
        const auto now = s.AllPairs();
        std::vector<Note> expected;
        auto add = [&](int e, const std::pair<Collider*, Collider*>& p) {
            const GameObject *a = p.first->gameObject(), *b = p.second->gameObject();
            expected.emplace_back(e, a, b);
            expected.emplace_back(e, b, a);
        };
        auto in = [](const std::vector<std::pair<Collider*, Collider*>>& list, const std::pair<Collider*, Collider*>& p) {
            return std::binary_search(list.begin(), list.end(), p, [](const auto& x, const auto& y) {
                return std::make_pair(x.first->CreationOrder(), x.second->CreationOrder()) <
                       std::make_pair(y.first->CreationOrder(), y.second->CreationOrder());
            });
        };
        for (auto& p : before)
            if (!in(now, p) && p.first->isActiveAndEnabled() && p.second->isActiveAndEnabled()) add(2, p);
        for (auto& p : now)
            if (!in(before, p)) add(0, p);
        for (auto& p : now)
            if (in(before, p)) add(1, p);
        s.log.clear();
        s.physics->Step();
        ASSERT_EQ(s.log, expected) << "round " << round;
        before = now;
    }
}

}  // namespace

}  // namespace physics_world_test

namespace physics_world_test {
namespace {

// The solid and sphere queries reuse the shapes the last step worked out for colliders that did
// not change since; asked between steps, right after every kind of change, they must still give
// what a search of every collider's shape as it is now gives, in registration order.
TEST(PhysicsWorldCache, QueriesBetweenStepsMatchAFullSearch) {
    Scene s;
    s.Populate(250);
    std::vector<WorldShape> solids;
    for (int round = 0; round < 120; ++round) {
        s.physics->Step();
        s.Churn(round);
        if (round % 20 == 10) Replace(s, 30);
        const Vector3 at(s.rng.Range(-s.half, s.half), 0.5f, s.rng.Range(-s.half, s.half));
        const float radius = s.rng.Range(1.0f, 6.0f);
        const WorldShape probe = WorldShape::Sphere(at, radius);
        const Aabb area = probe.Bounds();
        std::vector<Collider*> touching;
        std::vector<WorldShape> expectedSolids;
        for (Collider* c : s.colliders) {
            if (!c->isActiveAndEnabled()) continue;
            const WorldShape shape = c->ComputeWorldShape();
            if (shape.Bounds().Overlaps(area) && Shapes::Overlap(probe, shape)) touching.push_back(c);
            if (!c->isTrigger() && shape.Bounds().Overlaps(area)) expectedSolids.push_back(shape);
        }
        ASSERT_EQ(s.physics->OverlapSphere(at, radius), touching) << "round " << round;
        s.physics->CollectSolids(area, nullptr, solids);
        ASSERT_EQ(solids.size(), expectedSolids.size()) << "round " << round;
        for (size_t i = 0; i < solids.size(); ++i)
            ASSERT_TRUE(std::memcmp(&solids[i], &expectedSolids[i], sizeof(WorldShape)) == 0) << "round " << round;
    }
}

}  // namespace
}  // namespace physics_world_test
