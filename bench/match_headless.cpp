// A headless match with the autopilot at 60 frames per second: how many simulated seconds run in
// one wall second, and where a frame's time goes.
//
//   HeadlessMatch/LEVEL    one iteration = ten simulated minutes of the level (the load is not
//                          timed), for 000 and, when they exist, 001 and 002
//
// Counters:
//   realtime_factor   simulated seconds per wall second
//   cpu_realtime_factor   simulated seconds per second of this thread's CPU time (the figure
//                     that holds on a busy shared machine)
//   frame_us          mean wall time of one frame (autopilot decision + World::Step)
//   p50_us, p99_us    frame-time percentiles
//   nav_us            mean time of the navigation phase (crowd update and agent moves) a frame
//   other_us          frame_us - nav_us: everything but navigation
//   physics_us        mean time of the fixed steps a frame (part of other_us)
//   agents            mean number of live navigation agents
//   nav_us_per_agent  nav_us / agents
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

#include "bench/MatchDriver.h"
#include "engine/core/Percentile.h"

namespace {

constexpr double kSeconds = 600;
constexpr double kFps = 60;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void HeadlessMatch(benchmark::State& state, const std::string& level) {
    double frames = 0, wall = 0, cpu = 0, nav = 0, physics = 0, agentSum = 0, agentSamples = 0;
    std::vector<double> frameUs;
    for (auto _ : state) {
        bench::Match m(level);
        if (!m.loaded) {
            state.SkipWithError("the level does not load");
            break;
        }
        bench::NavigationClock() = {};
        bench::PhysicsClock() = {};
        bench::NavigationClock().enabled = bench::PhysicsClock().enabled = true;
        const float dt = static_cast<float>(1.0 / kFps);
        const long n = static_cast<long>(kSeconds * kFps);
        frameUs.reserve(frameUs.size() + static_cast<size_t>(n));
        auto start = bench::Clock::now();
        double cpuStart = CpuSeconds();
        for (long f = 0; f < n; ++f) {
            auto t0 = bench::Clock::now();
            m.Frame(dt);
            frameUs.push_back(std::chrono::duration<double, std::micro>(bench::Clock::now() - t0).count());
            if (f % 60 == 0) {  // once a simulated second, outside the frame's own time
                auto p = bench::Clock::now();
                agentSum += m.LiveAgents();
                agentSamples += 1;
                start += bench::Clock::now() - p;
            }
        }
        double t = std::chrono::duration<double>(bench::Clock::now() - start).count();
        cpu += CpuSeconds() - cpuStart;
        bench::NavigationClock().enabled = bench::PhysicsClock().enabled = false;
        state.SetIterationTime(t);
        wall += t;
        frames += static_cast<double>(n);
        nav += bench::NavigationClock().seconds;
        physics += bench::PhysicsClock().seconds;
    }
    if (frames == 0) return;
    std::sort(frameUs.begin(), frameUs.end());
    auto pct = [&](double p) { return PercentileOfSorted(frameUs, p); };
    double agents = agentSamples > 0 ? agentSum / agentSamples : 0;
    state.counters["realtime_factor"] = frames / kFps / wall;
    state.counters["cpu_realtime_factor"] = frames / kFps / cpu;
    state.counters["frame_us"] = wall / frames * 1e6;
    state.counters["p50_us"] = pct(0.5);
    state.counters["p99_us"] = pct(0.99);
    state.counters["nav_us"] = nav / frames * 1e6;
    state.counters["other_us"] = (wall - nav) / frames * 1e6;
    state.counters["physics_us"] = physics / frames * 1e6;
    state.counters["agents"] = agents;
    state.counters["nav_us_per_agent"] = agents > 0 ? nav / frames * 1e6 / agents : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Diag::SetQuiet(true);
    for (const char* level : {"000", "001", "002"}) {
        if (!std::filesystem::exists(std::filesystem::path(STONEWOOD_SOURCE_DATA) / "scenes" / (std::string(level) + ".json")))
            continue;
        std::string name = level;
        benchmark::RegisterBenchmark(("HeadlessMatch/" + name).c_str(), [name](benchmark::State& s) { HeadlessMatch(s, name); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
