#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/JsonReader.h"
#include "engine/data/LevelLoader.h"
#include "engine/data/Schema.h"
#include "tests/support/RunProcess.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace schema_edge_values_test {

namespace {

namespace fs = std::filesystem;

// One number of the level to set: where it is (a JSON pointer) and the schema's bounds for it.
struct EdgeCase {
    std::string field;  // "Building.upgrades[].requiredStone", for messages
    Json::json_pointer at;
    double lo = 0, hi = 0;
    bool whole = false;
    bool list = false;  // a vector: every item gets the bound
};

const Json* Resolve(const Json& defs, const Json& s) {
    if (s.contains("$ref")) {
        const std::string ref = s["$ref"].get<std::string>();
        const std::string name = ref.substr(ref.rfind('/') + 1);
        return defs.contains(name) ? &defs[name] : nullptr;
    }
    return &s;
}

bool Numeric(const Json& s, double& lo, double& hi, bool& whole) {
    if (!s.contains("type") || !s["type"].is_string()) return false;
    const std::string t = s["type"].get<std::string>();
    if (t != "integer" && t != "number") return false;
    if (!s.contains("minimum") || !s.contains("maximum")) return false;
    lo = s["minimum"].get<double>();
    hi = s["maximum"].get<double>();
    whole = t == "integer";
    return true;
}

// The numeric fields of a component (or record) value whose properties `def` describes; the
// first place each field is met stands for all its places.
void CollectFields(const Json& defs, const std::string& owner, const Json& def, const Json& value,
                   const Json::json_pointer& at, std::map<std::string, EdgeCase>& out) {
    if (!value.is_object() || !def.contains("properties")) return;
    for (auto& [key, v] : value.items()) {
        if (key == "type" || !def["properties"].contains(key)) continue;
        const Json* s = Resolve(defs, def["properties"][key]);
        if (!s) continue;
        const std::string name = owner + "." + key;
        EdgeCase c{name, at / key};
        if (Numeric(*s, c.lo, c.hi, c.whole) && v.is_number()) {
            out.emplace(name, c);
        } else if (s->contains("items") && v.is_array() && !v.empty()) {
            const Json* item = Resolve(defs, (*s)["items"]);
            if (!item) continue;
            if (Numeric(*item, c.lo, c.hi, c.whole) && v[0].is_number()) {
                c.list = true;
                out.emplace(name, c);
            } else if (item->contains("properties")) {
                CollectFields(defs, name + "[]", *item, v[0], at / key / 0, out);
            }
        } else if (s->contains("properties")) {
            CollectFields(defs, name, *s, v, at / key, out);
        }
    }
}

void CollectObject(const Json& defs, const Json& obj, const Json::json_pointer& at, std::map<std::string, EdgeCase>& out) {
    if (!obj.is_object()) return;
    if (obj.contains("components"))
        for (size_t i = 0; i < obj["components"].size(); ++i) {
            const Json& c = obj["components"][i];
            if (c.contains("type") && defs.contains(c["type"].get<std::string>()))
                CollectFields(defs, c["type"].get<std::string>(), defs[c["type"].get<std::string>()], c, at / "components" / i, out);
        }
    if (obj.contains("override"))
        for (auto& [type, c] : obj["override"].items())
            if (defs.contains(type)) CollectFields(defs, type, defs[type], c, at / "override" / type, out);
    if (obj.contains("children"))
        for (size_t i = 0; i < obj["children"].size(); ++i) CollectObject(defs, obj["children"][i], at / "children" / i, out);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A run that hangs is killed, and shows as 137.
ProcessResult RunBounded(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"/usr/bin/timeout", "-s", "KILL", "120", STONEWOOD_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return RunProcess(all, {{"STONEWOOD_GAME_DATA", ""}});
}

bool SanitizerSpoke(const std::string& err) {
    return err.find("runtime error:") != std::string::npos || err.find("Sanitizer") != std::string::npos;
}

}  // namespace

// Every numeric field of level 000 at the minimum and at the maximum the schema states for it:
// what validate accepts must play (no crash, hang or sanitizer finding), and what it refuses sim
// refuses too. Each field is set in the first place the level has it (its other places share
// the range and the code that reads it), and sim plays a short run with the autopilot and one
// without, so the walk stays short enough for the sanitizer build.
TEST(SchemaEdgeValues, ValidateAndSimGiveOneVerdictAtEveryFieldsBounds) {
    const fs::path source = STONEWOOD_SOURCE_DATA;
    const Json level = JsonReader::Parse(ReadAll(source / "scenes/000.json"), true);
    const Json defs = LevelSchema()["$defs"];
    std::map<std::string, EdgeCase> fields;
    for (size_t i = 0; i < level["objects"].size(); ++i)
        CollectObject(defs, level["objects"][i], Json::json_pointer("/objects") / i, fields);
    ASSERT_GT(fields.size(), 50u);

    struct Job {
        const EdgeCase* c;
        bool max;
    };
    std::vector<Job> jobs;
    for (auto& [name, c] : fields)
        for (bool max : {false, true}) jobs.push_back({&c, max});

    std::mutex lock;
    std::vector<std::string> failures;
    std::atomic<int> refused{0}, played{0};
    std::atomic<size_t> next{0};
    auto worker = [&] {
        TempDir dir;
        const fs::path data = fs::path(dir.path) / "data";
        fs::copy(source, data, fs::copy_options::recursive);
        for (size_t k; (k = next++) < jobs.size();) {
            const EdgeCase& c = *jobs[k].c;
            const double bound = jobs[k].max ? c.hi : c.lo;
            const Json v = c.whole ? Json(static_cast<long long>(bound)) : Json(bound);
            Json edited = level;
            if (c.list)
                for (auto& item : edited[c.at]) item = v;
            else
                edited[c.at] = v;
            std::ofstream(data / "scenes/000.json", std::ios::binary) << edited.dump(1);
            const std::string what = c.field + " = " + v.dump();
            ProcessResult check = RunBounded({"validate", "--game-data", data.string(), (data / "scenes/000.json").string()});
            // Steered (the autopilot walks the navigation queries) and left alone.
            ProcessResult sim = RunBounded({"sim", "--level", "000", "--autopilot", "--seconds", "20", "--game-data",
                                            data.string(), "--data-dir", dir.path + "/user"});
            ProcessResult idle = RunBounded({"sim", "--level", "000", "--seconds", "10", "--game-data", data.string(),
                                             "--data-dir", dir.path + "/user"});
            (check.code == 0 ? played : refused)++;
            std::string problem;
            if (check.code != 0 && check.code != 2) problem = "validate exited " + std::to_string(check.code);
            else if (sim.code != 0 && sim.code != 2) problem = "sim exited " + std::to_string(sim.code);
            else if (idle.code != sim.code) problem = "sim exited " + std::to_string(sim.code) + " steered, " + std::to_string(idle.code) + " idle";
            else if (check.code != sim.code)
                problem = "validate exited " + std::to_string(check.code) + " but sim " + std::to_string(sim.code);
            else if (SanitizerSpoke(sim.err) || SanitizerSpoke(idle.err) || SanitizerSpoke(check.err))
                problem = "a sanitizer finding";
            if (!problem.empty()) {
                std::lock_guard<std::mutex> g(lock);
                failures.push_back(what + ": " + problem + "\n" + check.err.substr(0, 300) + sim.err.substr(0, 600));
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    for (auto& f : failures) ADD_FAILURE() << f;
    // Both verdicts occur, so the runs did read the edited level.
    EXPECT_GT(played.load(), 0);
    EXPECT_GT(refused.load(), 0);
}

// Values that passed the check and then broke the play: near the float maximum they hung the
// broadphase, crashed the navigation queries or cast infinity to int; near the int ends they
// overflowed health and damage. Each is beyond the range of level numbers now.
TEST(SchemaEdgeValues, NumbersThatOverflowedThePlayAreRefused) {
    auto data = MakeTestGameData();
    const std::vector<std::string> components = {
        R"({"type": "SphereCollider", "radius": 3.4e38})",
        R"({"type": "CharacterController", "radius": 3.4e38})",
        R"({"type": "CharacterController", "center": [0, 3e38, 0]})",
        R"({"type": "CollectingSensor", "_damage": -2147483648})",
        R"({"type": "BackPack", "stones": 2147483647})",
    };
    for (const std::string& c : components) {
        SCOPED_TRACE(c);
        auto errors = LevelLoader::CheckScene(*data, R"({"objects": [{"components": [)" + c + "]}]}", "edge.json");
        bool named = false;
        for (auto& e : errors) named = named || e.find("is beyond the range of level numbers") != std::string::npos;
        EXPECT_TRUE(named) << (errors.empty() ? "accepted" : errors[0]);
    }
}

// A scene whose navigation mesh cannot be baked (sim exits 2 on it) is refused by the check as
// well, with the bake's reason.
TEST(SchemaEdgeValues, TheCheckRefusesANavigationMeshThatCannotBeBaked) {
    auto data = MakeTestGameData();
    auto scene = [](const std::string& surface, bool active) {
        return R"({"objects": [{"active": )" + std::string(active ? "true" : "false") +
               R"(, "components": [{"type": "NavMeshSurface", "size": [10, 0, 10])" + surface + "}]}]}";
    };
    struct Case {
        std::string text, error;
    };
    const std::vector<Case> cases = {
        {scene("", true), ""},
        {scene(R"(, "agentRadius": 50)", true), "navigation mesh: nothing walkable is left"},
        {scene(R"(, "agentHeight": 50, "cellSize": 10)", true), "navigation mesh: nothing walkable is left"},
        {scene("", false), "navigation mesh: no NavMeshSurface is active and enabled"},
        {R"({"objects": []})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto errors = LevelLoader::CheckScene(*data, c.text, "nav.json");
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << errors[0];
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("nav.json: " + c.error), std::string::npos) << errors[0];
        }
    }
}

// sim refuses such a level after its first frame instead of playing the whole run over it.
TEST(SchemaEdgeValues, SimStopsAtOnceOnANavigationMeshThatCannotBeBaked) {
    TempDir dir;
    const fs::path data = fs::path(dir.path) / "data";
    fs::copy(STONEWOOD_SOURCE_DATA, data, fs::copy_options::recursive);
    Json level = JsonReader::Parse(ReadAll(data / "scenes/000.json"), true);
    bool set = false;
    for (auto& object : level["objects"]) {
        if (!object.contains("components")) continue;
        for (auto& component : object["components"])
            if (component.value("type", "") == "NavMeshSurface") {
                component["agentRadius"] = 50;
                set = true;
            }
    }
    ASSERT_TRUE(set);
    std::ofstream(data / "scenes/000.json", std::ios::binary) << level.dump(1);
    ProcessResult sim = RunBounded({"sim", "--level", "000", "--seconds", "604800", "--game-data", data.string(),
                                    "--data-dir", dir.path + "/user"});
    EXPECT_EQ(sim.code, 2) << sim.err;
    EXPECT_NE(sim.err.find("nothing walkable"), std::string::npos) << sim.err;
    EXPECT_NE(sim.out.find(", 1 frames at"), std::string::npos) << sim.out;
}

// The shipped level plays a short autopilot run without a word from the sanitizers (in the
// sanitizer build; elsewhere this only checks that it plays).
TEST(SchemaEdgeValues, AShortAutopilotRunIsClean) {
    TempDir dir;
    ProcessResult sim = RunBounded({"sim", "--level", "000", "--autopilot", "--seconds", "60", "--game-data", STONEWOOD_SOURCE_DATA,
                             "--data-dir", dir.path});
    EXPECT_EQ(sim.code, 0) << sim.err;
    EXPECT_FALSE(SanitizerSpoke(sim.err)) << sim.err;
}

}  // namespace schema_edge_values_test
