/*
 * Runs headless games in this process through RunSim and judges them by exit code, by the state
 * they dump and by the diagnostics they leave: 0 for a finished run, 1 for a script call that
 * could not be made, 2 for bad input. Many of the runs load a small scene built around a counting
 * component, whose fields the dump shows and whose methods an input script calls. Others play
 * level 000, to compare a recording with its replay and to count frames while the settings panel
 * is open. The rest check the script parser and the level schema directly, and start this binary
 * twice to see preferences outlive a process.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/replay/InputScript.h"
#include "app/sim/Sim.h"
#include "engine/data/Schema.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"
#include "tests/support/RunProcess.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace sim_test {

namespace {

// Counts frames and calls; its fields show up in dumps.
class TestSimCounter : public Component {
public:
    int step = 1;                 // configured
    Ref<TestSimCounter> partner;  // configured reference
    int m_frames = 0;             // runtime state
    int m_pokes = 0;
    int m_lastArg = 0;
    // Adds step, not 1, so the total shows both that the frames ran and that the configured value
    // was loaded: 30 frames with step 2 make 60.
    void Update() override { m_frames += step; }
    void Poke() { ++m_pokes; }
    void PokeWith(int v) { m_lastArg = v; }
    // Gives a script a way to change the preferences during a run, which the corrupted-preferences
    // test needs to see a new file written.
    void RememberRun() { Prefs::SetString("TestSimMarker", "kept"); }
    // What is registered here decides what the tests can see. Field entries can be set from scene
    // JSON, State entries are dumped too but marked readOnly in the schema, and Method entries can
    // be named by a script's "call". Update is left out on purpose of one test, which expects a
    // call to it to be refused as unknown.
    static void Describe(TypeBuilder<TestSimCounter>& t) {
        t.Field("step", &TestSimCounter::step);
        t.Field("partner", &TestSimCounter::partner);
        t.State("m_frames", &TestSimCounter::m_frames);
        t.State("m_pokes", &TestSimCounter::m_pokes);
        t.State("m_lastArg", &TestSimCounter::m_lastArg);
        t.Method("Poke", &TestSimCounter::Poke);
        t.Method("PokeWith", &TestSimCounter::PokeWith);
        t.Method("RememberRun", &TestSimCounter::RememberRun);
    }
};
STONEWOOD_COMPONENT(TestSimCounter, "TestSimCounter");

// The two counters differ so that the tests can tell loaded values from defaults: "counter" sets
// step and refers to "other" by id and type, while "other" keeps step at 1 and has no partner. Kid
// has no id, so it can be found by its path alone.
const char* kScene = R"({"objects": [
  { "id": "counter", "name": "Counter", "position": [1, 0, 2],
    "components": [ { "type": "TestSimCounter", "step": 2, "partner": "#other:TestSimCounter" } ],
    "children": [ { "name": "Kid" } ] },
  { "id": "other", "name": "Other", "components": [ { "type": "TestSimCounter" } ] } ]})";

// Expects the file to hold a single JSON document; a timeline dump has one per line and is parsed
// line by line instead.
Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// The path is the names from the root joined by slashes, such as "Counter/Kid". The result points
// into the given state, so that state must outlive it; it is null when no object has the path.
const Json* FindObject(const Json& state, const std::string& path) {
    for (auto& o : state["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

}  // namespace

TEST(Sim, DumpShowsConfiguredAndRuntimeFields) {
    TempDir dir;
    std::string scene = dir.Write("probe.json", kScene);
    SimOptions o;
    o.scene = scene;
    // The frame rate is left at its default, and the checks below rest on it being 60: half a
    // second is then 30 frames.
    o.seconds = 0.5;
    o.dataDir = dir.path + "/user";
    o.dump = dir.path + "/state.json";
    ASSERT_EQ(RunSim(o), 0);
    Json state = ReadJson(o.dump);
    EXPECT_EQ(state["frame"], 30);
    EXPECT_EQ(state["time"], 0.5);
    EXPECT_EQ(state["scene"], "probe");
    const Json* counter = FindObject(state, "Counter");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ((*counter)["id"], "counter");
    EXPECT_EQ((*counter)["active"], true);
    EXPECT_EQ((*counter)["position"], Json::parse("[1, 0, 2]"));
    const Json& fields = (*counter)["components"][0]["fields"];
    EXPECT_EQ((*counter)["components"][0]["type"], "TestSimCounter");
    EXPECT_EQ(fields["step"], 2);                            // configured
    EXPECT_EQ(fields["m_frames"], 60);                       // runtime: 30 frames of 2
    EXPECT_EQ(fields["partner"], "#other:TestSimCounter");  // a reference as text
    EXPECT_NE(FindObject(state, "Counter/Kid"), nullptr);
    // An object without an id still has the key in its dump, with null as the value.
    EXPECT_EQ((*FindObject(state, "Counter/Kid"))["id"], nullptr);
}

TEST(Sim, DumpEveryWritesATimeline) {
    TempDir dir;
    SimOptions o;
    o.scene = dir.Write("probe.json", kScene);
    o.seconds = 1;
    o.dataDir = dir.path;
    o.dump = dir.path + "/timeline.jsonl";
    // Four lines are expected from one second, near 0.25, 0.5, 0.75 and 1.0: the start writes none
    // and the end writes one.
    o.dumpEvery = 0.25;
    ASSERT_EQ(RunSim(o), 0);
    std::istringstream lines(dir.Read("timeline.jsonl"));
    std::vector<double> times;
    for (std::string line; std::getline(lines, line);) times.push_back(Json::parse(line)["time"].get<double>());
    ASSERT_EQ(times.size(), 4u);
    // The tolerance is a little over one frame (1/60 s is about 0.0167), as a dump can only fall
    // on a frame's end.
    EXPECT_NEAR(times[0], 0.25, 0.02);
    EXPECT_NEAR(times[3], 1.0, 1e-6);
}

TEST(Sim, InputScriptCallsReachTheSceneAtTheirTime) {
    TempDir dir;
    SimOptions o;
    o.scene = dir.Write("probe.json", kScene);
    o.seconds = 1;
    o.dataDir = dir.path;
    o.dump = dir.path + "/state.json";
    // The lines are out of time order and mixed with a comment and a blank line, all of which the
    // parser must accept. The call at t=5 lies beyond the one-second run, so it is never made and
    // does not fail the run either.
    o.input = dir.Write("input.jsonl",
                        "// two pokes and an argument\n"
                        "{\"t\": 0.5, \"call\": \"#counter:TestSimCounter.Poke\"}\n"
                        "\n"
                        "{\"t\": 0.1, \"call\": \"#counter:TestSimCounter.Poke\"}\n"
                        "{\"t\": 0.2, \"call\": \"#other:TestSimCounter.PokeWith\", \"arg\": 7}\n"
                        "{\"t\": 5, \"call\": \"#counter:TestSimCounter.Poke\"}\n");
    ASSERT_EQ(RunSim(o), 0);
    Json state = ReadJson(o.dump);
    EXPECT_EQ((*FindObject(state, "Counter"))["components"][0]["fields"]["m_pokes"], 2);  // t=5 is after the end
    EXPECT_EQ((*FindObject(state, "Other"))["components"][0]["fields"]["m_lastArg"], 7);
}

TEST(Sim, ACallThatCannotBeMadeFailsTheRunAndNamesTheLine) {
    TempDir dir;
    SimOptions o;
    o.scene = dir.Write("probe.json", kScene);
    o.seconds = 0.2;
    o.dataDir = dir.path;
    // Update exists in C++ but is not registered in Describe, so the name cannot be resolved when
    // the call comes due. The script itself is well formed, which is why the result is 1 and not
    // the 2 of bad input.
    o.input = dir.Write("input.jsonl", "{\"t\": 0, \"call\": \"#counter:TestSimCounter.Update\"}\n");
    // Drops messages left by earlier tests, so that diag[0] below is the first one of this run.
    Diag::Take();
    Diag::SetQuiet(true);
    EXPECT_EQ(RunSim(o), 1);
    Diag::SetQuiet(false);
    auto diag = Diag::Take();
    ASSERT_FALSE(diag.empty());
    EXPECT_NE(diag[0].find("input.jsonl:1: unknown method \"Update\" on TestSimCounter"), std::string::npos) << diag[0];
}

// A recording of a run played by a script (and the autopilot beside it) replays, alone, to the
// same frame and state: what the world was given, at the frame it was given.
TEST(Sim, ARecordingOfAScriptedRunReplaysToTheSameState) {
    // Mixes the kinds of input a recording has to keep: stick, key, click, a call with an
    // argument, and a changed frame time. The click at 3 opens the settings panel and Escape at
    // 3.5 closes it, so the recording also spans a pause, during which script time and world time
    // drift apart.
    const std::string script =
        "{\"t\": 0.5, \"joystick\": [0, 1]}\n"
        "{\"t\": 1, \"call\": \"#match:GameProgress.IncreasePlayerProgress\", \"arg\": 10}\n"
        "{\"t\": 1.5, \"dt\": 0.02}\n"
        "{\"t\": 2, \"joystick\": [1, 0]}\n"
        "{\"t\": 2.5, \"key\": \"A\"}\n"
        "{\"t\": 3, \"click\": \"#ui.settingsButton:Button\"}\n"
        "{\"t\": 3.5, \"key\": \"Escape\"}\n"
        "{\"t\": 4, \"joystick\": [0, 0]}\n";
    for (bool autopilot : {false, true}) {
        SCOPED_TRACE(autopilot ? "script and autopilot" : "script alone");
        TempDir dir;
        SimOptions o;
        o.level = "000";
        o.seconds = 6;
        // The replay gets a different data directory, so preferences saved by the first run cannot
        // influence it.
        o.dataDir = dir.path + "/u1";
        o.autopilot = autopilot;
        o.input = dir.Write("script.jsonl", script);
        o.record = dir.path + "/recorded.jsonl";
        o.dump = dir.path + "/played.json";
        ASSERT_EQ(RunSim(o), 0);
        // Makes sure the recording holds the scripted call before it is replayed; a failure prints
        // the whole recording.
        ASSERT_NE(dir.Read("recorded.jsonl").find("IncreasePlayerProgress"), std::string::npos) << dir.Read("recorded.jsonl");
        // The autopilot is not switched on here even when the first run had it: its moves must
        // come from the recording.
        SimOptions replay;
        replay.level = "000";
        replay.seconds = 6;
        replay.dataDir = dir.path + "/u2";
        replay.input = o.record;
        replay.dump = dir.path + "/replayed.json";
        ASSERT_EQ(RunSim(replay), 0);
        // Compared inside EXPECT_TRUE, not with EXPECT_EQ, so a mismatch does not print two whole
        // dumps.
        EXPECT_TRUE(dir.Read("played.json") == dir.Read("replayed.json")) << "the replay's state differs";
    }
}

// The settings panel pauses the headless game as it pauses the window: the world stands while it
// shows, and the script's clock runs on, so later lines still come and may close it again.
TEST(Sim, TheSettingsPanelPausesTheGameWhileTheScriptClockRunsOn) {
    struct Case {
        const char* name;
        std::string script;
        int frames;  // stepped in a run of 5 s at 60 fps
    };
    // An unpaused run would step 5 * 60 = 300 frames. Open from 1 to 3 s costs 120 and leaves 180;
    // open from 1 to 2 s costs 60 and leaves 240; never closed, the world stops after the first
    // second's 60.
    const Case cases[] = {
        {"opened by the Menu button, closed by Escape",
         "{\"t\": 1, \"click\": \"#ui.settingsButton:Button\"}\n{\"t\": 3, \"key\": \"Escape\"}\n", 180},
        {"opened by Escape, closed by the panel's button",
         "{\"t\": 1, \"key\": \"Escape\"}\n{\"t\": 2, \"click\": \"#ui.settings.close:Button\"}\n", 240},
        {"opened and left open", "{\"t\": 1, \"call\": \"#ui.settings.SetActive\", \"arg\": true}\n", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SimOptions o;
        o.level = "000";
        o.seconds = 5;
        o.dataDir = dir.path + "/u";
        o.input = dir.Write("menu.jsonl", c.script);
        o.dump = dir.path + "/state.json";
        ASSERT_EQ(RunSim(o), 0);
        Json state = ReadJson(o.dump);
        EXPECT_EQ(state["frame"], c.frames);
        // World time counts the stepped frames alone: 180 frames give 3 s, although the script's
        // clock reached 5.
        EXPECT_NEAR(state["time"].get<double>(), c.frames / 60.0, 1e-4);
    }
}

TEST(InputScript, MalformedLinesNameFileAndLine) {
    struct Case {
        const char* line;
        const char* fragment;
    };
    // The large numbers are picked to look harmless once narrowed: 4294967346 is 2^32 + 50 and
    // would become 50 in a 32-bit int, 18446744073709551615 is 2^64 - 1 and would become -1, and
    // 1e-300 would become 0 as a float. -2147483649 is one below the lowest int.
    const Case cases[] = {
        {"{\"t\": 1, \"joystick\": [0]}", "joystick\" takes [horizontal, vertical]"},
        {"{\"t\": -1, \"key\": \"A\"}", "expected \"t\""},
        {"{\"key\": \"A\"}", "expected \"t\""},
        {"{\"t\": 1}", "exactly one of"},
        {"{\"t\": 1, \"key\": \"A\", \"click\": \"#b\"}", "exactly one of"},
        {"{\"t\": 1, \"tap\": \"A\"}", "unknown key \"tap\""},
        {"{\"t\": 1, \"call\": \"ScoreManager.StartGame\"}", "takes \"#id:Type.Method\""},
        {"{\"t\": 1, \"key\": \"A\", \"arg\": 1}", "only a \"call\" takes an \"arg\""},
        {"{\"t\": 1, \"call\": \"#a:B.C\", \"arg\": [1]}", "\"arg\" must be"},
        {"not json", "not a JSON object"},
        {"[1, 2]", "expected an object"},
        // Numbers checked as the values they become, not as the double the reader saw.
        {"{\"t\": 1, \"dt\": 1e-300}", "\"dt\" takes a frame time from 0.0001 to 1"},
        {"{\"t\": 1, \"dt\": 0.00001}", "\"dt\" takes a frame time from 0.0001 to 1"},
        {"{\"t\": 1, \"call\": \"#a:B.C\", \"arg\": 4294967346}", "outside the int range"},
        {"{\"t\": 1, \"call\": \"#a:B.C\", \"arg\": -2147483649}", "outside the int range"},
        {"{\"t\": 1, \"call\": \"#a:B.C\", \"arg\": 18446744073709551615}", "outside the int range"},
        {"{\"t\": 1, \"call\": \"#a:B.C\", \"arg\": 1e300}", "does not fit a float"},
        {"{\"t\": 1, \"joystick\": [1e300, 0]}", "\"joystick\" takes finite numbers"},
    };
    for (auto& c : cases) {
        InputScript s;
        auto errors = s.Parse("{\"t\": 0, \"key\": \"A\"}\n" + std::string(c.line) + "\n", "in.jsonl");
        ASSERT_EQ(errors.size(), 1u) << c.line;
        // rfind with position 0 can match at the very start only, so this tests for a prefix.
        EXPECT_EQ(errors[0].rfind("in.jsonl:2: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.fragment), std::string::npos) << errors[0];
    }
    InputScript good;
    EXPECT_TRUE(good.Parse("{\"t\": 2, \"joystick\": [0, 1]}\n{\"t\": 1, \"click\": \"#next:Button\"}\n", "x").empty());
    ASSERT_EQ(good.events.size(), 2u);
    EXPECT_EQ(good.events[0].kind, InputEvent::Kind::Click);
    EXPECT_EQ(good.events[1].line, 1);
}

TEST(Sim, BadArgumentsAreBadInput) {
    TempDir dir;
    std::string scene = dir.Write("probe.json", kScene);
    // Takes the options by value, so setting the data directory leaves the caller's copy alone.
    // The exit code is returned, not checked here, so that output is switched back on before an
    // expectation can fail.
    auto run = [&](SimOptions o) {
        o.dataDir = dir.path;
        Diag::SetQuiet(true);
        int rc = RunSim(o);
        Diag::SetQuiet(false);
        return rc;
    };
    SimOptions none;
    EXPECT_EQ(run(none), 2);
    SimOptions both;
    both.scene = scene;
    both.level = "000";
    EXPECT_EQ(run(both), 2);
    SimOptions fps;
    fps.scene = scene;
    fps.fps = 0;
    EXPECT_EQ(run(fps), 2);
    // An interval for dumps is refused when no dump file is named.
    SimOptions every;
    every.scene = scene;
    every.dumpEvery = 1;
    EXPECT_EQ(run(every), 2);
    SimOptions unknown;
    unknown.level = "no-such-level";
    EXPECT_EQ(run(unknown), 2);
    SimOptions badScript;
    badScript.scene = scene;
    // Valid JSON, but with a time and no action, so the parser rejects it before the run starts.
    badScript.input = dir.Write("bad.jsonl", "{\"t\": 1}\n");
    EXPECT_EQ(run(badScript), 2);
    SimOptions brokenScene;
    brokenScene.scene = dir.Write("broken.json", "{\"objects\": [ { \"components\": [ { \"type\": \"Nope\" } ] } ]}");
    EXPECT_EQ(run(brokenScene), 2);
}

TEST(Sim, CorruptedPrefsAreSetAsideAndTheRunGoesOn) {
    TempDir dir;
    // Cut off after the colon, so it cannot be parsed as JSON.
    dir.Write("user/prefs.json", "{ \"SceneToLoad\": ");
    SimOptions o;
    o.scene = dir.Write("probe.json", kScene);
    o.seconds = 0.1;
    o.dataDir = dir.path + "/user";
    // The call stores a preference during the run, so there is something to write to a fresh
    // prefs.json after the broken one was moved away.
    o.input = dir.Write("input.jsonl", "{\"t\": 0, \"call\": \"#counter:TestSimCounter.RememberRun\"}\n");
    Diag::Take();
    Diag::SetQuiet(true);
    EXPECT_EQ(RunSim(o), 0);
    Diag::SetQuiet(false);
    auto diag = Diag::Take();
    bool warned = false;
    for (auto& d : diag) warned = warned || d.find("warning: preferences file") != std::string::npos;
    EXPECT_TRUE(warned);
    int aside = 0;
    // The name after the prefix varies, so the files are counted by prefix; exactly one must be
    // there, next to the new prefs.json.
    for (auto& e : std::filesystem::directory_iterator(o.dataDir))
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(Json::parse(dir.Read("user/prefs.json"))["TestSimMarker"], "kept");
}

// The child half of the restart test: does one step in a process of its own. It is no test of
// its own: ctest does not list it (CMakeLists.txt), and run alone it skips.
TEST(PrefsRestartChild, OneStep) {
    const char* dir = std::getenv("STONEWOOD_TEST_PREFS_CHILD");
    if (!dir) GTEST_SKIP() << "run by PrefsRestart.ValueSurvivesARestartOfTheProcess";
    World w;
    auto* prefs = w.GetSystem<PrefsStore>();
    prefs->Open(std::string(dir) + "/prefs.json");
    // What the file holds decides the half: the first process finds no key and writes, the second
    // finds it and reads. Both are started with the same command.
    if (!prefs->HasKey("SceneToLoad")) {
        prefs->SetString("SceneToLoad", "002");
        prefs->SetInt("000_Played", 1);
        // Steps one frame after the values are set and before the process ends; the second process
        // can read them only if they have reached the file by then.
        w.Step(1.0f / 60);
        std::printf("wrote\n");
    } else {
        std::printf("read %s %d\n", prefs->GetString("SceneToLoad").c_str(), prefs->GetInt("000_Played"));
    }
}

TEST(PrefsRestart, ValueSurvivesARestartOfTheProcess) {
    TempDir dir;
    // Linux's link to the running executable, so the child is this same test binary wherever it
    // was built.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::map<std::string, std::string> env = {{"STONEWOOD_TEST_PREFS_CHILD", dir.path}};
    auto first = RunProcess({self, "--gtest_filter=PrefsRestartChild.OneStep"}, env);
    ASSERT_EQ(first.code, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("wrote"), std::string::npos) << first.out;
    auto second = RunProcess({self, "--gtest_filter=PrefsRestartChild.OneStep"}, env);
    ASSERT_EQ(second.code, 0) << second.out << second.err;
    // Matches the child's "read %s %d": the string kept its leading zeros and the integer came
    // back as 1.
    EXPECT_NE(second.out.find("read 002 1"), std::string::npos) << second.out;
}

TEST(Schema, HasADefinitionPerComponentAndRecordWithStateReadOnly) {
    Json s = LevelSchema();
    ASSERT_TRUE(s["$defs"].contains("TestSimCounter"));
    const Json& props = s["$defs"]["TestSimCounter"]["properties"];
    EXPECT_EQ(props["type"]["const"], "TestSimCounter");
    EXPECT_TRUE(props.contains("step"));
    EXPECT_FALSE(props["step"].contains("readOnly"));
    EXPECT_EQ(props["m_frames"]["readOnly"], true);
    EXPECT_TRUE(props.contains("partner"));
    // Goes through the registry, not a fixed list, so a newly registered type is covered without
    // touching this test. GameObject is the one type exempted.
    for (const TypeInfo* t : TypeRegistry::Get().All()) {
        if (t->name == "GameObject") continue;
        EXPECT_TRUE(s["$defs"].contains(t->name)) << t->name;
    }
}

}  // namespace sim_test
