// Memory over a one-hour simulated match of 000 with the autopilot at 60 frames per second: the
// peak resident size of the process and the live object count, sampled every ten simulated
// seconds. Its own program, so the peak belongs to this match alone.
//
//   MatchMemory/LEVEL   one iteration = 3,600 simulated seconds (000; 001 and 002 when present,
//                       each in a run of its own: --benchmark_filter=MatchMemory/001)
//   MatchMemoryUndecided/000   the same on a copy of the data folder whose 000 has every stage's
//                       progressionEffect set to 1, so that no side ever reaches 100: the match
//                       never ends, backpacks are never emptied, and every death drops half of
//                       an ever larger one. Peak at most 32 MiB, flat after the first minute.
//
// Counters (resident sizes in MiB, from /proc/self/status):
//   peak_rss_mb         VmHWM at the end: the peak over the load and the whole match
//   rss_1min_mb         VmRSS after the first simulated minute
//   rss_end_mb          VmRSS at the end
//   rss_max_after_mb    the largest VmRSS at any sample after the first minute
//   objects_1min        live scene objects after the first minute
//   objects_max_after   the most live scene objects at any sample after the first minute
//   objects_end         live scene objects at the end
//   components_end      live components at the end
//   calls_end, routines_end   pending delayed calls and running routines at the end
//   decided             1 when the match was won or lost within the hour
// The samples themselves go to stderr, one line every five simulated minutes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "bench/MatchDriver.h"
#include "game/match/ScoreManager.h"

namespace {

double StatusMiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;  // kB
    return 0;
}

// A copy of the data folder whose level has every stage's progressionEffect at 1.
std::filesystem::path UndecidedData(const std::string& level) {
    namespace fs = std::filesystem;
    const fs::path dir = bench::ScratchDir("undecided");
    fs::remove_all(dir);
    fs::copy(STONEWOOD_SOURCE_DATA, dir, fs::copy_options::recursive);
    const fs::path scene = dir / "scenes" / (level + ".json");
    std::ifstream in(scene, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex effect(R"("progressionEffect"\s*:\s*[-0-9.eE+]+)");
    std::ofstream(scene, std::ios::binary) << std::regex_replace(text, effect, R"("progressionEffect": 1)");
    return dir;
}

void MatchMemory(benchmark::State& state, const std::string& level, const std::filesystem::path& data) {
    constexpr double kSeconds = 3600, kFps = 60;
    for (auto _ : state) {
        bench::Match m(level, 1, data);
        if (!m.loaded) {
            state.SkipWithError("the level does not load");
            break;
        }
        const float dt = static_cast<float>(1.0 / kFps);
        const long n = static_cast<long>(kSeconds * kFps);
        double rss1 = 0, rssMaxAfter = 0;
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
                rssMaxAfter = std::max(rssMaxAfter, StatusMiB("VmRSS"));
            }
            if (sec % 300 == 0 || sec == 60)
                std::fprintf(stderr, "%s t %5ld s  rss %6.1f MiB  objects %5zu  components %6zu  calls %4zu  routines %4zu\n",
                             level.c_str(), sec, StatusMiB("VmRSS"), objects, m.LiveComponents(), m.world.PendingCalls(),
                             m.world.RunningRoutines());
        }
        state.counters["peak_rss_mb"] = StatusMiB("VmHWM");
        state.counters["rss_1min_mb"] = rss1;
        state.counters["rss_end_mb"] = StatusMiB("VmRSS");
        state.counters["rss_max_after_mb"] = rssMaxAfter;
        state.counters["objects_1min"] = static_cast<double>(objects1);
        state.counters["objects_max_after"] = static_cast<double>(objectsMaxAfter);
        state.counters["objects_end"] = static_cast<double>(m.world.LiveObjectCount());
        state.counters["components_end"] = static_cast<double>(m.LiveComponents());
        state.counters["calls_end"] = static_cast<double>(m.world.PendingCalls());
        state.counters["routines_end"] = static_cast<double>(m.world.RunningRoutines());
        state.counters["decided"] = ScoreManager::Instance && (ScoreManager::Instance->won || ScoreManager::Instance->lost);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Diag::SetQuiet(true);
    for (const char* level : {"000", "001", "002"}) {
        if (!std::filesystem::exists(std::filesystem::path(STONEWOOD_SOURCE_DATA) / "scenes" / (std::string(level) + ".json")))
            continue;
        std::string name = level;
        benchmark::RegisterBenchmark(("MatchMemory/" + name).c_str(),
                                     [name](benchmark::State& s) { MatchMemory(s, name, STONEWOOD_SOURCE_DATA); })
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("MatchMemoryUndecided/000", [](benchmark::State& s) {
        const std::filesystem::path data = UndecidedData("000");
        MatchMemory(s, "000", data);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    })
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
