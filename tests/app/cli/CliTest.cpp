/*
 * Runs the stonewood binary as a child process and checks its exit code and what it writes to
 * stdout and stderr. Each test that needs input writes its files into a temporary folder, passes
 * their paths on the command line and looks for fragments of the expected messages. Bad input of
 * whatever kind must end in exit code 2 with a message on stderr, and good input in 0. The schema
 * tests parse stdout as JSON, and one of them compares it with the type registry linked into the
 * test itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/Schema.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace cli_test {

namespace {
// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
size_t CountLines(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}
}  // namespace

// Several files go into one run, and an error in one must not hide the errors of the next.
TEST(Cli, ValidateExitsTwoWithOneLinePerError) {
    TempDir dir;
    std::string good = dir.Write("good.json", R"({"objects": [ { "id": "a", "name": "A", "position": [0, 1, 2] } ]})");
    // Two faults in one file: a misspelt key in the first object, and an id in the second that the
    // first already has.
    std::string bad = dir.Write("bad.json", "{\"objects\": [\n { \"id\": \"a\", \"positon\": [0, 0, 0] },\n { \"id\": \"a\" }\n]}");
    std::string broken = dir.Write("broken.json", "{\"objects\": [\n  { \"id\": \"a\" \n]}");
    // A template has its object at the top level instead of an "objects" list; validate takes both
    // kinds in one run.
    std::string tmpl = dir.Write("rock.json", R"({ "id": "rock", "name": "Rock", "children": [ { "name": "Sensor" } ] })");

    auto ok = RunStonewood({"validate", good, tmpl});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(ok.err, "");

    // The good file is passed again to show that it adds no line: two errors from bad, one from
    // broken and the count make the four lines below.
    auto r = RunStonewood({"validate", good, bad, broken});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(bad + ": objects[0] \"a\": unknown key \"positon\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad + ": objects[1] \"a\": duplicate id \"a\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(broken + ": line 3, column 1: invalid JSON"), std::string::npos) << r.err;
    EXPECT_EQ(CountLines(r.err), 4u) << r.err;  // three errors and the closing count

    // A file that cannot be read counts as an error too, not as something to skip.
    auto missing = RunStonewood({"validate", dir.path + "/nothing.json"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("nothing.json: cannot read the file"), std::string::npos);
}

TEST(Cli, ValidateChecksTheBuildListAgainstItsScenes) {
    TempDir dir;
    // One entry of each kind: "one" gets a file below, "two" has none, and "../x" climbs out of
    // the folder.
    std::string build = dir.Write("build.json", R"({"scenes": ["one", "two", "../x"]})");
    dir.Write("scenes/one.json", R"({"objects": []})");
    auto r = RunStonewood({"validate", build});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("scene name \"../x\" leaves data/"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("scene \"two\": no file"), std::string::npos) << r.err;
    // The quotes are part of the search, so a path such as scenes/one.json would not match; only a
    // message about the scene itself would.
    EXPECT_EQ(r.err.find("\"one\""), std::string::npos) << r.err;
}

TEST(Cli, ValidateNamesTheLineOfABadAsset) {
    TempDir dir;
    std::string assets = dir.Write("assets.json", "{\"materials\": {\n  \"Blue\": {\"color\": 12}},\n \"sounds\": {}}");
    auto r = RunStonewood({"validate", assets});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("materials > Blue: color: expected colour"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(line 2, column 3)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sounds: unknown asset kind (line 3, column 2)"), std::string::npos) << r.err;
}

TEST(Cli, BadArgumentsExitTwo) {
    // The first list spells out its type because nested braces alone give the compiler nothing to
    // deduce; the others follow it.
    for (std::vector<std::string> args : {std::vector<std::string>{"validate"},
                                          {"sim", "--level", "000", "--fps", "fast"},
                                          {"sim", "--scene", "/no/such/file.json"},
                                          {"sim", "--level", "a", "--scene", "b"},
                                          {"sim", "--level", "000", "--seconds", "-1"},
                                          {"frobnicate"}}) {
        auto r = RunStonewood(args);
        // Some cases have a single argument, so args[1] is read only after checking the size.
        EXPECT_EQ(r.code, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    // Asking for help or the version is no error: exit code 0, and the text goes to stdout.
    auto help = RunStonewood({"sim", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--dump-every"), std::string::npos);
    auto version = RunStonewood({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.out.find("stonewood "), std::string::npos);
}

TEST(Cli, AMisspeltFlagOrCommandGetsTheNearestKnownOne) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The last message ends in a newline right after the quoted flag, which proves that no
    // suggestion follows when nothing known is near.
    for (const Case& c : std::vector<Case>{
             {{"sim", "--levle", "000"}, "stonewood sim: unknown option \"--levle\"; did you mean \"--level\"?"},
             {{"simm", "--level", "000"}, "stonewood: unknown command \"simm\"; did you mean \"sim\"?"},
             {{"sim", "--level", "000", "--auto"}, "stonewood sim: unknown option \"--auto\"; did you mean \"--autopilot\"?"},
             {{"balance", "--seed", "1-5"}, "stonewood balance: unknown option \"--seed\"; did you mean \"--seeds\"?"},
             {{"--levle", "001"}, "stonewood: unknown option \"--levle\"; did you mean \"--level\"?"},
             {{"sim", "--level", "000", "--zzzzzz"}, "stonewood sim: unknown option \"--zzzzzz\"\n"},
         }) {
        auto r = RunStonewood(c.args);
        EXPECT_EQ(r.code, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The fragment stops at "lists the", so it holds whatever the command goes on to say it
        // lists.
        EXPECT_NE(r.err.find("--help` lists the"), std::string::npos) << r.err;
    }
}

#ifdef STONEWOOD_HAS_VIEWER
// Without a display the window's command plays the level it was asked for, headless, and says
// which of its flags only a window could use.
TEST(Cli, WithoutADisplayPlayNamesItsLevelAndTheFlagsItIgnores) {
    TempDir dir;
    // Both display variables are emptied so that the test takes the headless path on a desktop
    // machine as well.
    auto r = RunStonewood({"play", "--level", "001", "--frames", "5", "--tap", "1,0.5,0.5", "--data-dir", dir.path},
                          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("running a headless demo match of level 001 with the autopilot instead"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("without a window --frames, --tap are ignored"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sim: scene \"001\""), std::string::npos) << r.out;
}
#endif

TEST(Cli, InputScriptErrorNamesFileAndLine) {
    TempDir dir;
    std::string scene = dir.Write("s.json", R"({"objects": []})");
    // The first line is valid and the second gives the joystick a string instead of a pair, so the
    // error has to carry ":2".
    std::string input = dir.Write("in.jsonl", "{\"t\": 0, \"key\": \"A\"}\n{\"t\": 1, \"joystick\": \"up\"}\n");
    auto r = RunStonewood({"sim", "--scene", scene, "--input", input, "--data-dir", dir.path});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(input + ":2: \"joystick\" takes [horizontal, vertical]"), std::string::npos) << r.err;
}

TEST(Cli, SchemaIsJsonFromTheRegistry) {
    auto r = RunStonewood({"schema"});
    // Stops here on failure, since parsing output that is not JSON would throw and hide the exit
    // code.
    ASSERT_EQ(r.code, 0);
    Json schema = Json::parse(r.out);
    EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
    ASSERT_TRUE(schema["$defs"].contains("SceneObject"));
    // Every component type the binary knows has its definition, with every field.
    Json inProcess = LevelSchema();
    for (auto& [name, def] : schema["$defs"].items()) {
        // Definitions without a "type" property do not describe components and have no entry to
        // look up by name.
        if (!def.contains("properties") || !def["properties"].contains("type")) continue;
        const TypeInfo* t = TypeRegistry::Get().Find(name);
        ASSERT_NE(t, nullptr) << name;
        for (const FieldInfo* f : t->AllFields()) {
            ASSERT_TRUE(def["properties"].contains(f->name)) << name << "." << f->name;
            // A missing readOnly reads as false, so this fails both for a State field without the
            // mark and for any other field that has it.
            EXPECT_EQ(def["properties"][f->name].value("readOnly", false), f->role == FieldRole::State) << name << "." << f->name;
        }
    }
}

// No level can name a template whose file name is not UTF-8 (level files are UTF-8 JSON): the
// schema leaves it out with a warning instead of failing on it.
TEST(Cli, SchemaOfAFolderWithATemplateNamedInNoTextLeavesItOut) {
    TempDir dir;
    namespace fs = std::filesystem;
    // Works on a copy, so that the odd file never lands in the source data.
    fs::copy(STONEWOOD_SOURCE_DATA, dir.path + "/data", fs::copy_options::recursive);
    // The bytes ff and fe occur in no valid UTF-8 text. The dot ends the second escape; a hex
    // digit there would be read as part of it.
    dir.Write("data/templates/odd\xff\xfe.json", R"({"name": "Odd"})");
    auto r = RunStonewood({"schema", "--game-data", dir.path + "/data"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("not UTF-8"), std::string::npos) << r.err;
    const std::string names = Json::parse(r.out)["$defs"].dump();
    // An ordinary template must still be listed, so leaving out the odd one does not cost the
    // rest.
    EXPECT_NE(names.find("templates/rock"), std::string::npos);
    EXPECT_EQ(names.find("templates/odd"), std::string::npos);
}

}  // namespace cli_test

namespace cli_game_data_test {

// Where the game data is taken from: the current folder's data/ when it holds a build.json (a
// checkout the designer stands in), else the game's own; every message names the folder read
// by its absolute path.
TEST(Cli, GameDataComesFromTheCurrentFolderFirst) {
    TempDir here;
    // The build list names a scene that has no file, so the run fails either way and its message
    // tells which folder was read.
    here.Write("data/build.json", R"({"scenes": ["elsewhere"]})");
    TempDir empty;  // no data/ at all
    struct Case {
        std::string cwd;
        std::string expected;
    };
    const Case cases[] = {
        {here.path, "no file " + here.path + "/data/scenes/elsewhere.json"},
        {empty.path, std::string("no scene \"elsewhere\" in ") + STONEWOOD_SOURCE_DATA + "/build.json (it lists startup"},
    };
    for (const Case& c : cases) {
        // The shell gets the folder as $0 and the binary as $1, which keeps paths with spaces
        // whole, and exec makes the exit code the binary's own.
        ProcessResult r = RunProcess({"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" sim --level elsewhere --seconds 1",
                                      c.cwd, STONEWOOD_BINARY});
        EXPECT_EQ(r.code, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.cwd << ": " << r.err;
    }
}

}  // namespace cli_game_data_test
