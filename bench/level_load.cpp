// Loading a level, step by step, for every level of data/scenes that exists (000, 001, 002) and
// for a generated level of about the same size (ground, walls, rocks, trees from templates,
// walking agents), so the figures exist before the real levels do and stay comparable after.
//
//   LevelParse/NAME           the text to a JSON document (comments allowed)
//   LevelCheck/NAME           the whole-file check: parse, create the objects, set fields and bind
//                             references in a staging world (templates and assets read on the way)
//   LevelInstantiate/NAME     after the check: move the objects into the world, run creation and
//                             enabling
//   LevelLoad/NAME            both together: what LevelLoader::LoadScene costs
//   LevelReload/NAME          LevelLoad with game data that has read the templates and assets
//                             already: a level loaded again, or after another, in a running game
//   NavMeshBake/NAME          the navigation mesh baked from the loaded scene (no cache)
//   NavMeshCached/NAME        the same mesh read back from the on-disk cache
//   LevelTotalBaked/NAME      load + mesh from the cache: a level's load with a baked mesh
//   LevelTotalUnbaked/NAME    load + bake: the first load after the geometry changed
//
// Times are this thread's CPU time. Each iteration but LevelReload's uses a fresh game data folder
// object, so templates and assets are read and checked again (as in a fresh run of the game); the
// files themselves sit in the page cache.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/GameData.h"
#include "engine/data/LevelLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/scene/World.h"

namespace {

// This thread's CPU time, not the wall clock: on a shared machine the wall clock also counts the
// time other programs hold the core. (Loading reads files, which sit in the page cache.)
struct Clock {
    using time_point = double;
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
};
double Since(double t) { return Clock::now() - t; }

struct Level {
    std::string name;
    std::string text;
    std::string file;
    bool generated = false;
};

// Templates of the generated level, held in memory.
const char* kRockTemplate = R"({"id": "rock", "name": "Rock", "components": [
    {"type": "SphereCollider", "radius": 1.2, "isTrigger": true},
    {"type": "Shape", "mesh": "sphere", "size": [1.5, 1.2, 1.5]}],
  "children": [{"id": "rock.core", "name": "Core", "components": [
    {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "NavMeshObstacle"}]}]})";
const char* kTreeTemplate = R"({"id": "tree", "name": "Tree", "components": [
    {"type": "CapsuleCollider", "radius": 0.4, "height": 4, "center": [0, 2, 0]},
    {"type": "NavMeshObstacle"},
    {"type": "Shape", "mesh": "cylinder", "size": [0.6, 4, 0.6]}],
  "children": [{"name": "Crown", "position": [0, 4, 0], "components": [{"type": "Shape", "mesh": "sphere", "size": [2, 2, 2]}]},
               {"name": "Reach", "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true}]}]})";

// A 80 x 80 arena with 40 walls, 120 rocks and 120 trees (templates), 12 walking agents and a
// few hundred plain markers: in the range of a hand-made level.
std::string GenerateLevel() {
    RandomGenerator rng(7);
    std::ostringstream s;
    s << R"({"objects": [)" << "\n";
    s << R"({"id": "ground", "name": "Ground", "components": [{"type": "NavMeshSurface", "size": [80, 0, 80]},
            {"type": "BoxCollider", "size": [80, 0.2, 80], "center": [0, -0.1, 0]}, {"type": "Shape", "mesh": "box", "size": [80, 0.2, 80]}]})";
    auto num = [](float v) { char b[32]; std::snprintf(b, sizeof b, "%.2f", static_cast<double>(v)); return std::string(b); };
    auto pos = [&](float half) { return "[" + num(rng.Range(-half, half)) + ", 0, " + num(rng.Range(-half, half)) + "]"; };
    for (int i = 0; i < 40; ++i)
        s << ",\n" << R"({"name": "Wall", "position": )" << pos(35) << R"(, "rotation": [0, )" << num(rng.Range(0.0f, 180.0f))
          << R"(, 0], "components": [{"type": "BoxCollider", "size": [6, 2, 0.5]}, {"type": "NavMeshObstacle"},
              {"type": "Shape", "mesh": "box", "size": [6, 2, 0.5]}]})";
    for (int i = 0; i < 120; ++i)
        s << ",\n" << R"({"template": "templates/bench_rock", "id": "rock)" << i << R"(", "position": )" << pos(38) << "}";
    for (int i = 0; i < 120; ++i) s << ",\n" << R"({"template": "templates/bench_tree", "position": )" << pos(38) << "}";
    for (int i = 0; i < 12; ++i)
        s << ",\n" << R"({"name": "Walker", "position": )" << pos(30) << R"(, "components": [
              {"type": "CharacterController", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
              {"type": "NavMeshAgent", "speed": 3.5, "radius": 0.4},
              {"type": "Shape", "mesh": "capsule", "size": [0.7, 1.8, 0.7]}]})";
    s << ",\n" << R"({"name": "Markers", "children": [)";
    for (int i = 0; i < 300; ++i) s << (i ? ", " : "") << R"({"name": "M", "position": )" << pos(39) << "}";
    s << "]}\n]}\n";
    return s.str();
}

std::shared_ptr<GameData> MakeData(const Level& level) {
    auto data = std::make_shared<GameData>(STONEWOOD_SOURCE_DATA, "data");
    if (level.generated) {
        data->AddFile("templates/bench_rock.json", kRockTemplate);
        data->AddFile("templates/bench_tree.json", kTreeTemplate);
    }
    return data;
}

// A world with the level loaded through the loader, as a scene load does it.
struct Loaded {
    std::shared_ptr<GameData> data;
    std::unique_ptr<World> world;
    double checkSeconds = 0, buildSeconds = 0;
    bool ok = false;
};

Loaded Load(const Level& level, const std::filesystem::path& cacheDir, std::shared_ptr<GameData> data = nullptr) {
    Loaded l;
    l.data = data ? std::move(data) : MakeData(level);
    l.world = std::make_unique<World>();
    if (auto* nav = l.world->GetSystem<NavigationWorld>()) nav->SetCacheDirectory(cacheDir);
    SceneManager::Install(*l.world, l.data);
    auto start = Clock::now();
    Clock::time_point checked;
    auto r = LevelLoader::LoadScene(*l.world, *l.data, level.text, level.file, [&] { checked = Clock::now(); });
    auto end = Clock::now();
    l.ok = r.ok();
    l.checkSeconds = checked - start;
    l.buildSeconds = end - checked;
    if (!l.ok)
        for (auto& e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return l;
}

std::filesystem::path CacheDir() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("stonewood-bench-navmesh-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void Parse(benchmark::State& state, const Level& level) {
    for (auto _ : state) {
        double start = Clock::now();
        Json doc;
        std::string err;
        if (!ParseLevelJson(level.text, doc, err)) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(doc);
        state.SetIterationTime(Since(start));
    }
}

// Worlds are torn down outside the timed part.
enum class Part { Check, Instantiate, Load, Reload };
void LoadPart(benchmark::State& state, const Level& level, Part part) {
    std::shared_ptr<GameData> warm;
    if (part == Part::Reload) {
        warm = MakeData(level);
        Load(level, {}, warm);
    }
    for (auto _ : state) {
        Loaded l = Load(level, {}, warm);
        if (!l.ok) {
            state.SkipWithError("the level does not load");
            break;
        }
        state.SetIterationTime(part == Part::Check ? l.checkSeconds : part == Part::Instantiate ? l.buildSeconds
                                                                                               : l.checkSeconds + l.buildSeconds);
    }
}

void NavMesh(benchmark::State& state, const Level& level, bool cached, bool withLoad) {
    const std::filesystem::path dir = cached ? CacheDir() : std::filesystem::path();
    if (cached) {  // bake once so that the cache holds this level's mesh
        Loaded warm = Load(level, dir);
        if (auto* nav = warm.world->GetSystem<NavigationWorld>()) nav->BuildNavMesh();
    }
    int polygons = 0;
    for (auto _ : state) {
        Loaded l = Load(level, dir);
        auto* nav = l.world->GetSystem<NavigationWorld>();
        if (!l.ok || !nav) {
            state.SkipWithError("the level does not load");
            break;
        }
        auto start = Clock::now();
        bool built = nav->BuildNavMesh();
        double t = Since(start);
        if (!built || nav->builtFromCache() != cached) {
            state.SkipWithError(built ? "the cache was not used as expected" : nav->lastError().c_str());
            break;
        }
        polygons = nav->polygonCount();
        state.SetIterationTime(t + (withLoad ? l.checkSeconds + l.buildSeconds : 0));
    }
    state.counters["polygons"] = polygons;
}

std::vector<Level> Levels() {
    std::vector<Level> out;
    out.push_back({"generated", GenerateLevel(), "generated.json", true});
    for (const char* name : {"000", "001", "002"}) {
        std::filesystem::path p = std::filesystem::path(STONEWOOD_SOURCE_DATA) / "scenes" / (std::string(name) + ".json");
        std::ifstream in(p, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        out.push_back({name, ss.str(), "data/scenes/" + std::string(name) + ".json", false});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Diag::SetQuiet(true);
    static std::vector<Level> levels = Levels();
    for (const Level& lv : levels) {
        const Level* l = &lv;
        auto ms = benchmark::kMillisecond;
        benchmark::RegisterBenchmark(("LevelParse/" + l->name).c_str(), [l](benchmark::State& s) { Parse(s, *l); })
            ->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("LevelCheck/" + l->name).c_str(), [l](benchmark::State& s) { LoadPart(s, *l, Part::Check); })
            ->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("LevelInstantiate/" + l->name).c_str(),
                                     [l](benchmark::State& s) { LoadPart(s, *l, Part::Instantiate); })
            ->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("LevelLoad/" + l->name).c_str(), [l](benchmark::State& s) { LoadPart(s, *l, Part::Load); })
            ->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("LevelReload/" + l->name).c_str(), [l](benchmark::State& s) { LoadPart(s, *l, Part::Reload); })
            ->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("NavMeshBake/" + l->name).c_str(), [l](benchmark::State& s) { NavMesh(s, *l, false, false); })
            ->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("NavMeshCached/" + l->name).c_str(), [l](benchmark::State& s) { NavMesh(s, *l, true, false); })
            ->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("LevelTotalBaked/" + l->name).c_str(), [l](benchmark::State& s) { NavMesh(s, *l, true, true); })
            ->UseManualTime()->Unit(ms);
        benchmark::RegisterBenchmark(("LevelTotalUnbaked/" + l->name).c_str(),
                                     [l](benchmark::State& s) { NavMesh(s, *l, false, true); })
            ->UseManualTime()->Unit(ms);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(CacheDir(), ec);
    return 0;
}
