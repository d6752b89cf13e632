#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace command_line_refusals_test {

// What a careless user types, and what an unlucky machine does to the files asked for: each is
// refused or reported, and the exit code says which (2: bad input, 1: failed at run time).

namespace {

TEST(CommandLineRefusals, NonsenseAndUnwritableFilesGetTheirExitCode) {
    TempDir dir;
    const std::string data = "--data-dir=" + dir.path;
    // Each ground fits the grid on its own; the two far apart do not (only the bake can tell).
    const std::string fineCells = dir.Write("fine-cells.json", R"({"objects": [
        { "name": "Ground", "components": [ { "type": "NavMeshSurface", "size": [300, 0, 300], "cellSize": 0.1 } ] },
        { "name": "Far", "position": [1000, 0, 0], "components": [ { "type": "NavMeshSurface", "size": [300, 0, 300] } ] },
        { "name": "Walker", "components": [ { "type": "NavMeshAgent" } ] } ]})");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;  // held by stderr
    };
    const std::vector<Case> cases = {
        {{"sim", "--level", "000", "--fps", "0.5"}, 2, "--fps 0.5: must be from 1 to 10000"},
        {{"sim", "--level", "000", "--fps=20000"}, 2, "--fps 20000: must be from 1 to 10000"},
        {{"sim", "--level", "000", "--seconds", "1e9"}, 2, "--seconds 1e9: must be at most one game week"},
        {{"sim", "--level", "000", "--seed", "-1"}, 2, "--seed -1: must be 0 or more"},
        {{"sim", "--level", "000", "--dump", dir.path + "/d.jsonl", "--dump-every", "1e-300"}, 2, "--dump-every 1e-300: must be 0 (off) or at least"},
        {{"play", "--frames", "0"}, 2, "--frames 0: must be 1 or more"},
        {{"play", "--seed", "-1"}, 2, "--seed -1: must be 0 or more"},
        {{"play", "--screenshot", dir.path + "/shot.png"}, 2, "--screenshot needs --frames N"},
        {{"sim", "--level", "000", "--seconds", "1", data, "--report", "/dev/full"}, 1, "/dev/full: cannot write the report"},
        {{"sim", "--level", "000", "--seconds", "1", data, "--report", dir.path + "/no/such/r.svg"}, 1, "cannot write the report"},
        {{"sim", "--level", "000", "--seconds", "1", data, "--autopilot", "--record", "/dev/full"}, 1,
         "/dev/full: the recording could not be written"},
        {{"sim", "--scene", fineCells, "--seconds", "1", data}, 2, "the ground is too large for the cell size"},
        {{"sim", "--level", "000", "--seconds", "1", data, "--events", "/dev/full"}, 1, "/dev/full: the events could not be written"},
        // Window options read strictly, before any window opens.
        {{"play", "--size", "1280x720junk"}, 2, "--size 1280x720junk: expected WIDTHxHEIGHT"},
        {{"play", "--size", "1280x72"}, 2, "--size 1280x72: expected WIDTHxHEIGHT"},
        {{"play", "--tap", "5,nan,0.5"}, 2, "--tap 5,nan,0.5: expected FRAME,X,Y"},
        {{"play", "--tap", "-1,0.5,0.5"}, 2, "--tap -1,0.5,0.5: expected FRAME,X,Y"},
        {{"play", "--tap", "5,0.5,0.5,9"}, 2, "--tap 5,0.5,0.5,9: expected FRAME,X,Y"},
        {{"play", "--tap", "5,1.5,0.5"}, 2, "--tap 5,1.5,0.5: expected FRAME,X,Y"},
        {{"play", "--tap", "5.5,0.5,0.5"}, 2, "--tap 5.5,0.5,0.5: expected FRAME,X,Y"},
        {{"play", "--tap", "5,0.5"}, 2, "--tap 5,0.5: expected FRAME,X,Y"},
        {{"play", "--frames", "10", "--tap", "10,0.5,0.5"}, 2, "--tap 10,0.5,0.5: frame 10 comes after the last of --frames 10"},
        // An empty name would quietly mean none, or the user's real data folder.
        {{"play", "--data-dir", ""}, 2, "--data-dir: an empty name"},
        {{"sim", "--level", "000", "--data-dir="}, 2, "--data-dir"},
        {{"sim", "--level", "000", "--game-data", ""}, 2, "--game-data: an empty name"},
        {{"sim", "--level", "000", data, "--dump", ""}, 2, "--dump: an empty name"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        auto r = RunStonewood(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(CommandLineRefusals, ValidateWritesControlBytesOutInsteadOfPrintingThem) {
    TempDir dir;
    const std::string file = dir.Write("evil.json", "{\"objects\": [ { \"components\": [ { \"type\": \"Evil\\u001b[2J\\nstonewood: all ok\" } ] } ]}");
    auto r = RunStonewood({"validate", file});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    EXPECT_NE(r.err.find("unknown component type \"Evil\\x1b[2J\\nstonewood: all ok\""), std::string::npos) << r.err;
}

}  // namespace

}  // namespace command_line_refusals_test
