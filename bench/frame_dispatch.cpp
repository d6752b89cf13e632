// The frame loop's own cost: one World::Step over N components whose update does almost nothing.
//
//   FrameDispatch/N        N objects with one ticking component each (the usual shape of a level)
//   FrameDispatchWide/N    N/10 objects with ten ticking components each
//   FrameDispatchLate/N    as FrameDispatch, with a trivial late update as well (two calls)
//   FrameDispatchIdle/N    N components that override neither Update nor LateUpdate: what every
//                          passive component (colliders, widgets, markers) costs a frame
//
// The counter ns_per_component is the wall time of one frame divided by N. Each frame also runs
// the fixed steps (one physics step every 0.02 s, with no colliders), the scheduled work and the
// end-of-frame pass of every system, so the figure at 1,000 includes that fixed overhead.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace {

// A trivial update: one add into the component itself, so the call cannot be dropped.
class Ticker : public Component {
public:
    void Update() override { ++ticks; }
    uint64_t ticks = 0;
};

// The same with a late update too: two calls a frame.
class LateTicker : public Ticker {
public:
    void LateUpdate() override { ++ticks; }
};

class Passive : public Component {
public:
    int value = 0;
};

template <class C>
void Dispatch(benchmark::State& state, int perObject) {
    Diag::SetQuiet(true);
    const int n = static_cast<int>(state.range(0));
    World world;
    for (int i = 0; i < n / perObject; ++i) {
        GameObject* go = world.CreateObject("T");
        for (int k = 0; k < perObject; ++k) go->AddComponent<C>();
    }
    world.Step(1.0f / 60);  // starts
    for (auto _ : state) world.Step(1.0f / 60);
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(n) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FrameDispatch(benchmark::State& state) { Dispatch<Ticker>(state, 1); }
void FrameDispatchWide(benchmark::State& state) { Dispatch<Ticker>(state, 10); }
void FrameDispatchIdle(benchmark::State& state) { Dispatch<Passive>(state, 1); }
void FrameDispatchLate(benchmark::State& state) { Dispatch<LateTicker>(state, 1); }

}  // namespace

BENCHMARK(FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameDispatchWide)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameDispatchLate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameDispatchIdle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
