// Memory over a one-hour simulated match of 000 with the autopilot at 60 frames per second: the
// peak resident size of the process and the live object count, sampled every ten simulated
// seconds. Its own program, so the peak belongs to this match alone.
//
//   MatchMemory/LEVEL   one iteration = 3,600 simulated seconds (000; 001 and 002 when present,
//                       each in a run of its own: --benchmark_filter=MatchMemory/001)
//
// Counters (resident sizes in MiB, from /proc/self/status):
//   peak_rss_mb         VmHWM at the end: the peak over the load and the whole match
//   rss_1min_mb         VmRSS after the first simulated minute
//   rss_end_mb          VmRSS at the end
//   objects_1min        live scene objects after the first minute
//   objects_max_after   the most live scene objects at any sample after the first minute
//   objects_end         live scene objects at the end
//   components_end      live components at the end
//   calls_end, routines_end   pending delayed calls and running routines at the end
// The samples themselves go to stderr, one line every five simulated minutes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/MatchDriver.h"

namespace {

double StatusMiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;  // kB
    return 0;
}

void MatchMemory(benchmark::State& state, const std::string& level) {
    constexpr double kSeconds = 3600, kFps = 60;
    for (auto _ : state) {
        bench::Match m(level);
        if (!m.loaded) {
            state.SkipWithError("the level does not load");
            break;
        }
        const float dt = static_cast<float>(1.0 / kFps);
        const long n = static_cast<long>(kSeconds * kFps);
        double rss1 = 0;
        size_t objects1 = 0, objectsMaxAfter = 0;
        for (long f = 1; f <= n; ++f) {
            m.Frame(dt);
            if (f % 600 != 0) continue;  // every ten simulated seconds
            const long sec = f / 60;
            size_t objects = m.world.LiveObjectCount();
            if (sec == 60) {
                rss1 = StatusMiB("VmRSS");
                objects1 = objects;
            } else if (sec > 60) {
                objectsMaxAfter = std::max(objectsMaxAfter, objects);
            }
            if (sec % 300 == 0 || sec == 60)
                std::fprintf(stderr, "%s t %5ld s  rss %6.1f MiB  objects %5zu  components %6zu  calls %4zu  routines %4zu\n",
                             level.c_str(), sec, StatusMiB("VmRSS"), objects, m.LiveComponents(), m.world.PendingCalls(),
                             m.world.RunningRoutines());
        }
        state.counters["peak_rss_mb"] = StatusMiB("VmHWM");
        state.counters["rss_1min_mb"] = rss1;
        state.counters["rss_end_mb"] = StatusMiB("VmRSS");
        state.counters["objects_1min"] = static_cast<double>(objects1);
        state.counters["objects_max_after"] = static_cast<double>(objectsMaxAfter);
        state.counters["objects_end"] = static_cast<double>(m.world.LiveObjectCount());
        state.counters["components_end"] = static_cast<double>(m.LiveComponents());
        state.counters["calls_end"] = static_cast<double>(m.world.PendingCalls());
        state.counters["routines_end"] = static_cast<double>(m.world.RunningRoutines());
    }
}

}  // namespace

int main(int argc, char** argv) {
    Diag::SetQuiet(true);
    for (const char* level : {"000", "001", "002"}) {
        if (!std::filesystem::exists(std::filesystem::path(STONEWOOD_SOURCE_DATA) / "scenes" / (std::string(level) + ".json")))
            continue;
        std::string name = level;
        benchmark::RegisterBenchmark(("MatchMemory/" + name).c_str(), [name](benchmark::State& s) { MatchMemory(s, name); })
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
