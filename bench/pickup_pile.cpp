// A pile of N pickups on one spot, as a death that drops a large backpack leaves: ten simulated
// seconds of physics at 50 fixed steps a second. For the first 0.8 s every pickup moves (the drop
// flight), then they lie still while a character with a Collector walks through the pile and
// back. The pickups' listeners heed only objects with a Collector, as DroppedResource does, so
// the pile makes no contacts among itself: time and memory grow with N, not with N squared.
//
//   PickupPile/N         one iteration = the ten seconds, built anew
//   PickupPileAllHeard/N the same with listeners that heed everyone: every pair of the pile is
//                        a contact, the cost of every pile before listeners could say whom they heed
//
// Counters: contacts_end (the contacts when the character stands in the pile at the end; at
// most N), peak_rss_mb (VmHWM of the process: run one N per process for its own figure).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"
#include "game/economy/Collector.h"

namespace {

class PileListener : public Component {
public:
    int touched = 0;
    void OnTriggerEnter(Collider&) override { ++touched; }
    static void Describe(TypeBuilder<PileListener>& t) { t.HearsTriggersOnlyFrom<Collector>(); }
};
STONEWOOD_COMPONENT(PileListener, "BenchPileListener");
// The same listener without saying whom it heeds: every pair of the pile is a contact.
class HeardPileListener : public Component {
public:
    int touched = 0;
    void OnTriggerEnter(Collider&) override { ++touched; }
    static void Describe(TypeBuilder<HeardPileListener>&) {}
};
STONEWOOD_COMPONENT(HeardPileListener, "BenchHeardPileListener");

double PeakMiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM", 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    return 0;
}

template <class Listener>
void Pile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    size_t contacts = 0;
    for (auto _ : state) {
        World world;
        RandomGenerator rng(7);
        PhysicsWorld* physics = world.GetSystem<PhysicsWorld>();
        std::vector<GameObject*> pile;
        std::vector<Vector3> to;
        for (int i = 0; i < n; ++i) {
            GameObject* go = world.CreateObject("Pickup");
            go->transform()->SetPosition({0, 0.5f, 0});
            auto* s = go->AddComponent<SphereCollider>();
            s->SetTrigger(true);
            s->SetRadius(0.3f);
            go->AddComponent<Listener>();
            pile.push_back(go);
            to.push_back({rng.Range(-2.0f, 2.0f), 0, rng.Range(-2.0f, 2.0f)});
        }
        GameObject* walker = world.CreateObject("Walker");
        walker->transform()->SetPosition({-6, 0, 0});
        auto* body = walker->AddComponent<CapsuleCollider>();
        body->SetRadius(0.4f);
        body->SetHeight(1.8f);
        body->SetCenter({0, 0.9f, 0});
        walker->AddComponent<Collector>();
        constexpr int kSteps = 500, kFlight = 40;
        for (int step = 0; step < kSteps; ++step) {
            if (step < kFlight) {
                const float f = static_cast<float>(step + 1) / kFlight;
                for (int i = 0; i < n; ++i)
                    pile[static_cast<size_t>(i)]->transform()->SetPosition(Vector3(0, 0.5f, 0) * (1 - f) + to[static_cast<size_t>(i)] * f);
            }
            // Through the pile and back, ending in its middle.
            const float t = static_cast<float>(step + 1) / kSteps;
            walker->transform()->SetPosition({t < 0.5f ? -6 + 24 * t : 6 - 12 * (t - 0.5f), 0, 0});
            world.Step(World::kFixedStep);
        }
        contacts = physics->contactCount();
    }
    state.counters["contacts_end"] = static_cast<double>(contacts);
    state.counters["peak_rss_mb"] = PeakMiB();
}

void PickupPile(benchmark::State& state) { Pile<PileListener>(state); }
void PickupPileAllHeard(benchmark::State& state) { Pile<HeardPileListener>(state); }

}  // namespace

BENCHMARK(PickupPile)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
// For comparison: what the same pile costs when every pair is a contact (as every pile did).
BENCHMARK(PickupPileAllHeard)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
