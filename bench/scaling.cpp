// How a frame's cost grows with agents and with colliders that never move, in a generated
// arena: 40 x 40 units of walkable ground inside four walls, with A agents that walk to a
// random point, stand there for 6 to 14 seconds and walk on (so most of them stand in a typical
// frame, as in the levels), and S still colliders in rows around it, outside its walls (half
// solid boxes, half trigger spheres, one trigger in four with a listener), none touching another.
// Every agent carries a solid capsule.
//
//   Scaling/A/S     A = 7, 28, 112 agents; S = 0, 1,000, 4,000 still colliders
//   Standing/A      A agents that walk a step and then stand for good: what an agent
//                   standing still costs
//
// Each case builds its arena (not timed), runs 5 simulated seconds to settle, then times 20
// simulated seconds at 60 frames a second. Counters, per frame:
//   nav_us, physics_us, other_us   the navigation phase, the fixed steps, everything else
//   nav_us_per_agent               nav_us / A
//   standing                       agents standing still (no path, no velocity), mean
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/MatchDriver.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

namespace scaling_bench {

constexpr float kHalf = 20;

// Walks to a random point, stands there for a while, walks on.
class Wanderer : public Component {
public:
    NavMeshAgent* agent = nullptr;
    RandomGenerator rng;
    bool settled = false;  // stands for good after a first short walk
    void Update() override {
        if (m_walking) {
            if (agent->hasPath()) return;
            m_walking = false;
            m_rest = settled ? 1e30f : rng.Range(6.0f, 14.0f);
        }
        m_rest -= Time::deltaTime();
        if (m_rest > 0) return;
        const Vector3 here = transform()->position();
        agent->SetDestination(settled ? here + Vector3(rng.Range(-2.0f, 2.0f), 0, rng.Range(-2.0f, 2.0f))
                                      : Vector3(rng.Range(-kHalf, kHalf), 0, rng.Range(-kHalf, kHalf)));
        m_walking = true;
    }
    static void Describe(TypeBuilder<Wanderer>&) {}

private:
    bool m_walking = false;
    float m_rest = 0;
};
STONEWOOD_COMPONENT(Wanderer, "BenchWanderer");

// Counts what passes through a trigger.
class Listener : public Component {
public:
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
    static void Describe(TypeBuilder<Listener>&) {}
};
STONEWOOD_COMPONENT(Listener, "BenchListener");

struct Arena {
    World world;
    std::vector<NavMeshAgent*> agents;

    Arena(int agentCount, int stillCount, bool settled) {
        RandomGenerator rng(2024);
        world.GetSystem<NavigationWorld>()->SetCacheDirectory({});
        GameObject* ground = world.CreateObject("Ground");
        auto* surface = ground->AddComponent<NavMeshSurface>();
        surface->size = {2 * kHalf + 2, 0, 2 * kHalf + 2};
        surface->agentRadius = 0.4f;
        surface->cellSize = 0.25f;
        const Vector3 walls[][2] = {{{0, 1, kHalf + 1}, {2 * kHalf + 4, 2, 1}}, {{0, 1, -kHalf - 1}, {2 * kHalf + 4, 2, 1}},
                                    {{kHalf + 1, 1, 0}, {1, 2, 2 * kHalf + 4}}, {{-kHalf - 1, 1, 0}, {1, 2, 2 * kHalf + 4}}};
        for (auto& w : walls) {
            GameObject* go = world.CreateObject("Wall");
            go->transform()->SetPosition(w[0]);
            go->AddComponent<BoxCollider>()->size = w[1];
            go->AddComponent<NavMeshObstacle>();
        }
        world.GetSystem<NavigationWorld>()->BuildNavMesh();
        // The still ones stand in rows around the arena, outside its walls where no agent comes,
        // apart from each other: what they cost is theirs alone, not that of their contacts.
        const int perSide = 80;
        for (int i = 0, cell = 0; i < stillCount; ++cell) {
            const float x = -40 + 80.0f * static_cast<float>(cell % perSide) / perSide;
            const float z = -40 + 80.0f * static_cast<float>((cell / perSide) % perSide) / perSide;
            if (std::fabs(x) < kHalf + 2.5f && std::fabs(z) < kHalf + 2.5f) continue;
            GameObject* go = world.CreateObject("Still");
            go->transform()->SetPosition({x + rng.Range(-0.1f, 0.1f), 0, z + rng.Range(-0.1f, 0.1f) + 0.02f * static_cast<float>(cell / (perSide * perSide))});
            go->transform()->SetEulerAngles({0, rng.Range(0.0f, 360.0f), 0});
            if (i % 2 == 0) {
                go->AddComponent<BoxCollider>()->size = {rng.Range(0.2f, 0.5f), rng.Range(0.2f, 0.5f), rng.Range(0.2f, 0.5f)};
            } else {
                auto* s = go->AddComponent<SphereCollider>();
                s->radius = rng.Range(0.1f, 0.3f);
                s->isTrigger = true;
                if (i % 8 == 1) go->AddComponent<Listener>();
            }
            ++i;
        }
        for (int i = 0; i < agentCount; ++i) {
            GameObject* go = world.CreateObject("Agent");
            go->transform()->SetPosition({rng.Range(-kHalf, kHalf), 0, rng.Range(-kHalf, kHalf)});
            auto* cap = go->AddComponent<CapsuleCollider>();
            cap->radius = 0.4f;
            cap->height = 1.8f;
            cap->center = {0, 0.9f, 0};
            auto* a = go->AddComponent<NavMeshAgent>();
            a->radius = 0.4f;
            a->speed = 3.5f;
            a->acceleration = 8;
            auto* w = go->AddComponent<Wanderer>();
            w->agent = a;
            w->rng.Seed(static_cast<uint64_t>(1000 + i));
            w->settled = settled;
            agents.push_back(a);
        }
    }
    int Standing() const {
        int n = 0;
        for (NavMeshAgent* a : agents) n += !a->hasPath() && a->velocity() == Vector3::zero();
        return n;
    }
};

void Run(benchmark::State& state, int agentCount, int stillCount, bool settled) {
    Diag::SetQuiet(true);
    const float dt = 1.0f / 60;
    double frames = 0, wall = 0, nav = 0, physics = 0, standing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Arena arena(agentCount, stillCount, settled);
        for (int f = 0; f < 5 * 60; ++f) arena.world.Step(dt);
        state.ResumeTiming();
        bench::NavigationClock() = {};
        bench::PhysicsClock() = {};
        bench::NavigationClock().enabled = bench::PhysicsClock().enabled = true;
        const int n = 20 * 60;
        double standingSum = 0;
        auto start = bench::Clock::now();
        for (int f = 0; f < n; ++f) {
            arena.world.Step(dt);
            if (f % 10 == 0) {  // outside the frame's own time
                auto p = bench::Clock::now();
                standingSum += arena.Standing();
                start += bench::Clock::now() - p;
            }
        }
        double t = std::chrono::duration<double>(bench::Clock::now() - start).count();
        bench::NavigationClock().enabled = bench::PhysicsClock().enabled = false;
        state.SetIterationTime(t);
        wall += t;
        frames += n;
        nav += bench::NavigationClock().seconds;
        physics += bench::PhysicsClock().seconds;
        standing += standingSum / (n / 10);
    }
    if (frames == 0) return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["nav_us"] = nav / frames * 1e6;
    state.counters["physics_us"] = physics / frames * 1e6;
    state.counters["other_us"] = (wall - nav - physics) / frames * 1e6;
    state.counters["nav_us_per_agent"] = nav / frames * 1e6 / agentCount;
    state.counters["standing"] = standing / iterations;
}

}  // namespace scaling_bench

int main(int argc, char** argv) {
    for (int agents : {7, 28, 112})
        for (int still : {0, 1000, 4000})
            benchmark::RegisterBenchmark(("Scaling/" + std::to_string(agents) + "/" + std::to_string(still)).c_str(),
                                         [agents, still](benchmark::State& s) { scaling_bench::Run(s, agents, still, false); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    for (int agents : {7, 112})
        benchmark::RegisterBenchmark(("Standing/" + std::to_string(agents)).c_str(),
                                     [agents](benchmark::State& s) { scaling_bench::Run(s, agents, 0, true); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
