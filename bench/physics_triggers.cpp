// One trigger-detection step for 100, 1,000 and 10,000 moving colliders in an arena, through our
// grid broadphase and through Bullet's dynamic-tree broadphase (btDbvtBroadphase) with the same
// filters and the same exact shape tests. The pair sets of the two are compared after each run.
//
//   TriggerStep/N        the whole fixed step: shapes from transforms, grid, exact tests, the
//                        enter/stay/leave bookkeeping and the notifications to the components
//   TriggerPairs/N       detection only: shapes, grid, exact tests, the ordered pair list
//   BulletDbvtPairs/N    detection only through Bullet: shapes, proxy updates, Bullet's pair
//                        search, exact tests, the same ordered pair list
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"

namespace {

// N colliders of all four kinds (30 % triggers) moving at 0.5 to 3 units a second in a square
// arena sized for about one overlapping neighbour per collider; they bounce off its walls.
struct Arena {
    World world;
    PhysicsWorld* physics = nullptr;
    std::vector<Collider*> colliders;
    std::vector<Vector3> velocity;
    float half = 0;

    explicit Arena(int n) {
        Diag::SetQuiet(true);
        physics = world.GetSystem<PhysicsWorld>();
        RandomGenerator rng(1234);
        half = 0.5f * std::sqrt(6.0f * static_cast<float>(n));
        for (int i = 0; i < n; ++i) {
            GameObject* go = world.CreateObject("C");
            go->transform()->SetPosition({rng.Range(-half, half), rng.Range(0.0f, 1.0f), rng.Range(-half, half)});
            go->transform()->SetEulerAngles({0, rng.Range(0.0f, 360.0f), 0});
            Collider* c = nullptr;
            switch (i % 4) {
                case 0: {
                    auto* s = go->AddComponent<SphereCollider>();
                    s->SetRadius(rng.Range(0.3f, 0.8f));
                    c = s;
                    break;
                }
                case 1: {
                    auto* b = go->AddComponent<BoxCollider>();
                    b->SetSize({rng.Range(0.5f, 1.5f), rng.Range(0.5f, 1.5f), rng.Range(0.5f, 1.5f)});
                    c = b;
                    break;
                }
                case 2: {
                    auto* k = go->AddComponent<CapsuleCollider>();
                    k->SetRadius(rng.Range(0.2f, 0.5f));
                    k->SetHeight(rng.Range(1.0f, 2.0f));
                    k->SetDirection(rng.Range(0, 3));
                    c = k;
                    break;
                }
                default: {
                    auto* m = go->AddComponent<CharacterController>();
                    m->SetRadius(0.35f);
                    m->SetHeight(1.8f);
                    m->SetCenter({0, 0.9f, 0});
                    c = m;
                    break;
                }
            }
            c->SetTrigger(rng.Range(0, 10) < 3);
            colliders.push_back(c);
            float speed = rng.Range(0.5f, 3.0f), angle = rng.Range(0.0f, 6.2831853f);
            velocity.push_back({speed * std::cos(angle), 0, speed * std::sin(angle)});
        }
    }

    void Move() {
        const float dt = World::kFixedStep;
        for (size_t i = 0; i < colliders.size(); ++i) {
            Transform* t = colliders[i]->transform();
            Vector3 p = t->position() + velocity[i] * dt;
            if (std::fabs(p.x) > half) velocity[i].x = -velocity[i].x;
            if (std::fabs(p.z) > half) velocity[i].z = -velocity[i].z;
            t->SetPosition(p);
        }
    }

    // The pairs our broadphase finds, as collider indices (creation order = index order).
    std::vector<std::pair<int, int>> GridPairs() {
        std::vector<std::pair<Collider*, Collider*>> raw;
        physics->FindPairs(raw);
        std::vector<std::pair<int, int>> out;
        out.reserve(raw.size());
        for (auto& [a, b] : raw) out.emplace_back(Index(a), Index(b));
        return out;
    }
    int Index(Collider* c) const {
        // Objects were created in order with one collider each.
        return static_cast<int>(std::lower_bound(colliders.begin(), colliders.end(), c,
                                                 [](Collider* x, Collider* y) { return x->CreationOrder() < y->CreationOrder(); }) -
                                colliders.begin());
    }
};

// The same detection through Bullet's dynamic AABB tree.
struct BulletDetector {
    struct Filter : btOverlapFilterCallback {
        const std::vector<unsigned char>* triggers = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            auto i = reinterpret_cast<size_t>(a->m_clientObject), j = reinterpret_cast<size_t>(b->m_clientObject);
            return ((*triggers)[i] | (*triggers)[j]) != 0;  // one collider per object: never the same object
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Filter filter;
    std::vector<btBroadphaseProxy*> proxies;
    std::vector<WorldShape> shapes;
    std::vector<unsigned char> triggers;
    std::vector<std::pair<int, int>> pairs;

    explicit BulletDetector(const Arena& arena) {
        for (const Collider* c : arena.colliders) {
            shapes.push_back(c->ComputeWorldShape());
            triggers.push_back(c->isTrigger());
        }
        filter.triggers = &triggers;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        for (size_t i = 0; i < shapes.size(); ++i) {
            Aabb b = shapes[i].Bounds();
            proxies.push_back(broadphase.createProxy(btVector3(b.min.x, b.min.y, b.min.z), btVector3(b.max.x, b.max.y, b.max.z),
                                                     0, reinterpret_cast<void*>(i), 1, -1, &dispatcher));
        }
    }

    void Detect(const Arena& arena) {
        for (size_t i = 0; i < proxies.size(); ++i) {
            const Collider* c = arena.colliders[i];
            shapes[i] = c->ComputeWorldShape();
            triggers[i] = c->isTrigger();
            Aabb b = shapes[i].Bounds();
            broadphase.setAabb(proxies[i], btVector3(b.min.x, b.min.y, b.min.z), btVector3(b.max.x, b.max.y, b.max.z),
                               &dispatcher);
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
        pairs.clear();
        btBroadphasePairArray& found = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int k = 0; k < found.size(); ++k) {
            auto i = reinterpret_cast<size_t>(found[k].m_pProxy0->m_clientObject);
            auto j = reinterpret_cast<size_t>(found[k].m_pProxy1->m_clientObject);
            if (!(triggers[i] | triggers[j])) continue;
            if (i > j) std::swap(i, j);
            if (!shapes[i].Bounds().Overlaps(shapes[j].Bounds())) continue;  // the tree's boxes are fattened
            if (Shapes::Overlap(shapes[i], shapes[j])) pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
        std::sort(pairs.begin(), pairs.end());  // the same deterministic order as ours
    }
};

// Moving the colliders between steps is not part of the step and is left out of the time.
template <class F>
void Timed(benchmark::State& state, F&& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void TriggerStep(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    arena.physics->Step();
    for (auto _ : state) {
        arena.Move();
        Timed(state, [&] { arena.physics->Step(); });
    }
    state.counters["contacts"] = static_cast<double>(arena.physics->contactCount());
}

void TriggerPairs(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    std::vector<std::pair<Collider*, Collider*>> pairs;
    for (auto _ : state) {
        arena.Move();
        Timed(state, [&] { arena.physics->FindPairs(pairs); });
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
}

void BulletDbvtPairs(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    BulletDetector bullet(arena);
    bullet.Detect(arena);
    if (bullet.pairs != arena.GridPairs()) {
        state.SkipWithError("pair sets differ before the run");
        return;
    }
    for (auto _ : state) {
        arena.Move();
        Timed(state, [&] { bullet.Detect(arena); });
        benchmark::DoNotOptimize(bullet.pairs.data());
    }
    // Same scene, same moment: both must find exactly the same pairs.
    if (bullet.pairs != arena.GridPairs()) state.SkipWithError("pair sets differ after the run");
    state.counters["pairs"] = static_cast<double>(bullet.pairs.size());
}

}  // namespace

BENCHMARK(TriggerStep)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TriggerPairs)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletDbvtPairs)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
