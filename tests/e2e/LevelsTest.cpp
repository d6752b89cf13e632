// End-to-end checks of the game's own data: every file loads, every level runs headless
// without engine diagnostics, and an opponent left alone really plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TestNames.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace levels_test {

namespace fs = std::filesystem;

namespace {

fs::path GameData() { return fs::path(STONEWOOD_TEST_DATA).parent_path().parent_path() / "data"; }

std::vector<std::string> Files(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// The first component of a type on the object with this id, or null.
const Json* FieldsOf(const Json& state, const std::string& id, const std::string& type) {
    for (const auto& o : state["objects"]) {
        if (!o.contains("id") || o["id"] != id) continue;
        for (const auto& c : o["components"])
            if (c["type"] == type) return &c["fields"];
    }
    return nullptr;
}

const Json* ObjectAt(const Json& state, const std::string& path) {
    for (const auto& o : state["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// Diagnostics the engine printed (load errors, warnings), one per line.
std::vector<std::string> Diagnostics(const std::string& err) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        if (end == std::string::npos) end = err.size();
        std::string line = err.substr(start, end - start);
        if (line.find("stonewood:") != std::string::npos) out.push_back(line);
        start = end + 1;
    }
    return out;
}

struct SimResult {
    ProcessResult process;
    Json state;
    Json prefs;
};

SimResult Sim(const TempDir& dir, const std::string& level, double seconds, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"sim", "--level", level, "--seconds", std::to_string(seconds), "--data-dir",
                                     dir.path + "/user", "--dump", dir.path + "/state.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    SimResult r;
    r.process = RunStonewood(args);
    if (fs::exists(dir.path + "/state.json")) r.state = ReadJson(dir.path + "/state.json");
    if (fs::exists(dir.path + "/user/prefs.json")) r.prefs = ReadJson(dir.path + "/user/prefs.json");
    return r;
}

std::string Pref(const Json& prefs, const std::string& key) {
    // The store keeps ints and strings; either way the test compares the text.
    const Json* v = nullptr;
    if (prefs.contains(key)) v = &prefs[key];
    for (const char* group : {"strings", "ints"})
        if (prefs.contains(group) && prefs[group].contains(key)) v = &prefs[group][key];
    if (!v) return "";
    return v->is_string() ? v->get<std::string>() : v->dump();
}

}  // namespace

TEST(Levels, EveryDataFileValidates) {
    std::vector<std::string> args = {"validate"};
    for (const char* sub : {"scenes", "templates"})
        for (const auto& f : Files(GameData() / sub)) args.push_back(f);
    args.push_back((GameData() / "build.json").string());
    args.push_back((GameData() / "assets.json").string());
    ASSERT_GT(args.size(), 20u) << "the data folder looks empty: " << GameData();
    ProcessResult r = RunStonewood(args);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

// The levels as the generator lists them (scripts/gen-levels --list): number and next level.
std::vector<std::pair<std::string, std::string>> GeneratorLevels() {
    fs::path script = GameData().parent_path() / "scripts" / "gen-levels";
    ProcessResult r = RunProcess({script.string(), "--list"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(r.out);
    for (std::string number, next, title; in >> number >> next && std::getline(in, title);) out.push_back({number, next});
    return out;
}

TEST(Levels, BuildOrderStartsAtStartupAndChainsTheLevels) {
    auto levels = GeneratorLevels();
    ASSERT_FALSE(levels.empty());
    Json expected = Json::array({"startup"});
    for (auto& [number, next] : levels) expected.push_back(number);
    Json build = ReadJson((GameData() / "build.json").string());
    ASSERT_EQ(build["scenes"], expected);
    // sceneToLoad of each level names the next one, and following them from the first level
    // visits every level before it comes back.
    std::set<std::string> seen;
    std::string at = levels.front().first;
    for (size_t step = 0; step < levels.size(); ++step) {
        seen.insert(at);
        std::ifstream in(GameData() / "scenes" / (at + ".json"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto next = std::find_if(levels.begin(), levels.end(), [&](auto& l) { return l.first == at; })->second;
        EXPECT_NE(text.find("\"sceneToLoad\": \"" + next + "\""), std::string::npos) << at;
        at = next;
    }
    EXPECT_EQ(seen.size(), levels.size()) << "a level no other level leads to";
    EXPECT_EQ(at, levels.front().first);
}

// Each level, with nobody at the stick: the intro ends, the match starts, the opponent gathers
// and builds and its bar rises, and the engine reports nothing.
class LevelRun : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelRun, RunsTwoMinutesCleanlyAndTheOpponentPlays) {
    TempDir dir;
    SimResult r = Sim(dir, GetParam(), 120);
    ASSERT_EQ(r.process.code, 0) << r.process.out << r.process.err;
    EXPECT_EQ(Diagnostics(r.process.err), std::vector<std::string>{});
    ASSERT_TRUE(r.state.is_object());
    EXPECT_EQ(r.state["scene"], GetParam());

    const Json* match = FieldsOf(r.state, "match", "ScoreManager");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ((*match)["started"], true);
    EXPECT_EQ((*match)["won"], false);

    // The opponent has paid for at least one stage, and its bar shows it.
    int enemyStagesDone = 0, playerStagesDone = 0;
    for (const auto& o : r.state["objects"])
        for (const auto& c : o["components"])
            if (c["type"] == "Building")
                for (const auto& u : c["fields"]["upgrades"])
                    if (u["done"] == true) ++(c["fields"]["teamId"] == 0 ? playerStagesDone : enemyStagesDone);
    EXPECT_GT(enemyStagesDone, 0);
    EXPECT_EQ(playerStagesDone, 0);
    const Json* enemyBar = FieldsOf(r.state, "ui.progress.enemy", "CustomSlider");
    ASSERT_NE(enemyBar, nullptr);
    EXPECT_GT((*enemyBar)["value"].get<double>(), 0);
    const Json* playerBar = FieldsOf(r.state, "ui.progress.player", "CustomSlider");
    ASSERT_NE(playerBar, nullptr);
    EXPECT_EQ((*playerBar)["value"].get<double>(), 0);

    // The leader left its spawn point and has a task.
    const Json* brain = FieldsOf(r.state, "leader", "AiBrain");
    ASSERT_NE(brain, nullptr);
    EXPECT_FALSE((*brain)["inProgressTask"].is_null());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRun, ::testing::Values("000", "001", "002"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return CaseName(std::string("level_") + info.param); });

TEST(Levels, StartupOpensLevel000ThenTheSavedLevelWithARandomPicture) {
    TempDir dir;
    SimResult first = Sim(dir, "startup", 5);
    ASSERT_EQ(first.process.code, 0) << first.process.err;
    EXPECT_EQ(Diagnostics(first.process.err), std::vector<std::string>{});
    EXPECT_EQ(first.state["scene"], "000");
    // The manager survived the load, its screen is down again, the default picture was shown.
    const Json* screen = ObjectAt(first.state, "_SceneManager/LoadingScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ((*screen)["active"], false);
    EXPECT_EQ((*ObjectAt(first.state, "_SceneManager/LoadingScreen/loading.default"))["active"], true);
    EXPECT_EQ(Pref(first.prefs, "FirstTimeLoading"), "1");
    for (const char* key : {"NotFirstTime", "_MusicKey", "_AudioKey", "_VibrationKey"}) EXPECT_EQ(Pref(first.prefs, key), "1") << key;

    // The second launch opens the saved level (still 000: nothing was won) behind one of the
    // alternative pictures.
    SimResult second = Sim(dir, "startup", 5);
    ASSERT_EQ(second.process.code, 0) << second.process.err;
    EXPECT_EQ(second.state["scene"], "000");
    EXPECT_EQ((*ObjectAt(second.state, "_SceneManager/LoadingScreen/loading.default"))["active"], false);
    int shown = 0;
    for (const char* pic : {"loading.pic1", "loading.pic2", "loading.pic3"})
        if ((*ObjectAt(second.state, std::string("_SceneManager/LoadingScreen/") + pic))["active"] == true) ++shown;
    EXPECT_EQ(shown, 1);
}

// Nobody plays 000: the opponent completes every stage, holds its bar at 100 for the countdown
// and wins inside 20 game minutes; the lost level is the one the next launch loads.
TEST(Levels, IdlePlayerLoses000AndReplaysIt) {
    TempDir dir;
    SimResult r = Sim(dir, "000", 1200, {"--until-outcome"});
    ASSERT_EQ(r.process.code, 0) << r.process.err;
    const Json* match = FieldsOf(r.state, "match", "ScoreManager");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ((*match)["lost"], true);
    EXPECT_EQ((*match)["won"], false);
    EXPECT_LT(r.state["time"].get<double>(), 1200);
    EXPECT_EQ(Pref(r.prefs, "SceneToLoad"), "000");
    const Json* lose = ObjectAt(r.state, "HUD/ui.lose");
    ASSERT_NE(lose, nullptr);
    EXPECT_EQ((*lose)["active"], true);
}

// The autopilot plays 000 like a person would and wins it; the next launch goes on to 001.
TEST(Levels, AutopilotWins000AndTheNextLaunchLoads001) {
    TempDir dir;
    SimResult r = Sim(dir, "000", 900, {"--autopilot", "--until-outcome", "--seed", "1"});
    ASSERT_EQ(r.process.code, 0) << r.process.err;
    EXPECT_NE(r.process.out.find("outcome: won"), std::string::npos) << r.process.out;
    const Json* match = FieldsOf(r.state, "match", "ScoreManager");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ((*match)["won"], true);
    EXPECT_EQ(Pref(r.prefs, "SceneToLoad"), "001");
    EXPECT_EQ(Pref(r.prefs, "000_Played"), "1");
}

// The autopilot wins the last level too (001 is won in the review-flow test below), well inside
// 15 game minutes, and the chain of levels wraps round to 000.
TEST(Levels, AutopilotWins002AndTheNextLaunchLoads000) {
    TempDir dir;
    SimResult r = Sim(dir, "002", 900, {"--autopilot", "--until-outcome", "--seed", "4"});
    ASSERT_EQ(r.process.code, 0) << r.process.err;
    EXPECT_NE(r.process.out.find("outcome: won"), std::string::npos) << r.process.out;
    const Json* match = FieldsOf(r.state, "match", "ScoreManager");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ((*match)["won"], true);
    EXPECT_EQ(Pref(r.prefs, "SceneToLoad"), "000");
    EXPECT_EQ(Pref(r.prefs, "002_Played"), "1");
}

// A restart reloads the level; its second start fires the played-before hook, which 000 binds to
// a hint.
TEST(Levels, ARestartFiresThePlayedBeforeHook) {
    TempDir dir;
    std::string script = dir.Write("restart.jsonl", R"({"t": 4, "call": "#match:ScoreManager.RestartScene"})");
    SimResult r = Sim(dir, "000", 8, {"--input", script, "--events", dir.path + "/events.jsonl"});
    ASSERT_EQ(r.process.code, 0) << r.process.err;
    std::string events = dir.Read("events.jsonl");
    EXPECT_NE(events.find("levelRestarted"), std::string::npos) << events.substr(0, 2000);
    bool hintShown = false;
    for (const auto& o : r.state["objects"])
        if (o.contains("id") && o["id"] == "ui.hint.again") hintShown = o["active"].get<bool>();
    EXPECT_TRUE(hintShown);
}

// The level at build index 2 (001: the start-up scene is index 0) asks for a store review after
// a win; its calls reach the events.
TEST(Levels, AWinAtBuildIndex2RunsTheReviewFlow) {
    TempDir dir;
    SimResult r = Sim(dir, "001", 900, {"--autopilot", "--until-outcome", "--seed", "1", "--events", dir.path + "/events.jsonl"});
    ASSERT_EQ(r.process.code, 0) << r.process.err;
    ASSERT_NE(r.process.out.find("outcome: won"), std::string::npos) << r.process.out;
    std::string events = dir.Read("events.jsonl");
    for (const char* call : {"requestReviewFlow", "launchReviewFlow"}) EXPECT_NE(events.find(call), std::string::npos) << call;
}

// A run's input recorded by --record replays with --input to the same frame and outcome.
TEST(Levels, ARecordedRunReplaysToTheSameState) {
    TempDir dir;
    std::string rec = dir.path + "/run.jsonl";
    SimResult first = Sim(dir, "000", 90, {"--autopilot", "--record", rec, "--seed", "3"});
    ASSERT_EQ(first.process.code, 0) << first.process.err;
    TempDir again;
    SimResult replay = Sim(again, "000", 90, {"--input", rec, "--seed", "3"});
    ASSERT_EQ(replay.process.code, 0) << replay.process.err;
    EXPECT_EQ(first.state["frame"], replay.state["frame"]);
    EXPECT_EQ(FieldsOf(first.state, "match", "ScoreManager")->dump(), FieldsOf(replay.state, "match", "ScoreManager")->dump());
    EXPECT_EQ(first.state["objects"].dump(), replay.state["objects"].dump());
}

}  // namespace levels_test
