/*
 * Feeds `validate` altered copies of level 000 and checks the warnings it prints. Each case edits
 * a freshly parsed level, which is written to a temporary folder and validated against the real
 * game data. The run must exit 0 and print exactly one line on stderr, holding all the fragments
 * of the case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace level_warnings_test {

namespace fs = std::filesystem;

namespace {

const fs::path kData = STONEWOOD_SOURCE_DATA;

// Parsed anew on each call, so the change of one case never reaches the next.
Json Level000() {
    std::ifstream in(kData / "scenes" / "000.json");
    return Json::parse(in);
}

// Returns a reference into the level, so edits through it change the level itself. An unknown id
// fails the test and yields a static placeholder, which gives the caller's edit something to write
// to.
Json& Object(Json& level, const std::string& id) {
    for (Json& o : level["objects"])
        if (o.value("id", "") == id) return o;
    ADD_FAILURE() << "no object " << id;
    static Json none;
    return none;
}

struct Case {
    const char* what;
    std::function<void(Json&)> edit;
    std::vector<std::string> fragments;  // all in one warning line
};

}  // namespace

// Levels that load without an error but make no sense to play: `validate` says so with a
// warning and still exits 0. Each case is 000 with one change.
TEST(LevelWarnings, ValidateWarnsAboutLevelsThatCannotBePlayedAsMeant) {
    const Case cases[] = {
        {"a node outside the fence", [](Json& l) { Object(l, "p.rock1")["position"] = {-160, 0, 3}; },
         {"warning: #p.rock1 (made by scripts/levelgen/levels/green_valley.py:", "at x -160, z 3 stands outside the navigation mesh and the fence",
          "from x -30 to 30 and z -30 to 30"}},
        {"a negative stage price",
         [](Json& l) { Object(l, "p.hall")["override"]["Building"]["upgrades"][1]["requiredStone"] = -140; },
         {"warning: #p.hall (made by", "> Building > upgrades[1]: a negative price (stone -140, wood 90)"}},
        {"a stage that costs nothing",
         [](Json& l) {
             // Must be a reference, or the zeros would go into a copy. Both prices are cleared, as
             // a stage with either one left still costs something.
             auto& stage = Object(l, "e.barracks")["override"]["Building"]["upgrades"][0];
             stage["requiredStone"] = 0;
             stage["requiredWood"] = 0;
         },
         {"warning: #e.barracks", "upgrades[0]: costs nothing"}},
        {"a zone with a negative price",
         [](Json& l) { Object(l, "zone.sword")["override"]["PurchasingTrigger"]["_requiredGold"] = -5; },
         {"warning: #zone.sword", "_requiredGold: a negative price (-5 gold)"}},
        {"a side that can never fill its bar",
         [](Json& l) {
             // With 5 for each stage the expected sum is 20, far below the 100 needed.
             for (const char* id : {"e.hall", "e.barracks", "e.workshop"})
                 Object(l, id)["override"]["Building"]["progressionEffect"] = 5;
         },
         {"warning: the opponent can never reach 100 progress: every stage of its buildings gives 20 in all"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Json level = Level000();
        c.edit(level);
        // Only the level lies in the temporary folder; --game-data names the real folder for the
        // rest.
        const std::string file = dir.Write("scenes/000.json", level.dump(1));
        ProcessResult r = RunStonewood({"validate", "--game-data", kData.string(), file});
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
        EXPECT_NE(r.out.find("1 file ok, 1 with warnings"), std::string::npos) << c.what << ": " << r.out;
        bool found = false;
        size_t lines = 0;
        std::istringstream in(r.err);
        for (std::string line; std::getline(in, line);) {
            ++lines;
            // True only for a line that starts with this file's path and "warning: "; the
            // fragments must then all be in that same line, not spread over several.
            bool all = line.rfind(file + ": warning: ", 0) == 0;
            for (auto& f : c.fragments) all = all && line.find(f) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << c.what << ":\n" << r.err;
        // A single line also shows that 000 gives no warning of its own besides the one the edit
        // causes.
        EXPECT_EQ(lines, 1u) << c.what << ":\n" << r.err;
    }
}

}  // namespace level_warnings_test
