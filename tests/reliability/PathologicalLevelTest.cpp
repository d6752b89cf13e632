/*
 * Feeds a table of damaged, oversized and deeply nested level texts to the loader's scene check
 * and compares the outcome with what each row expects. Small helpers build the large texts in
 * memory. One set of game data serves the whole table, and each text is checked as a scene and
 * then as a template.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/LevelLoader.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace pathological_level_test {

// Inputs no designer writes but a broken tool or a damaged file can: very deep nesting, very
// many objects, long texts, odd bytes. The loader answers each with a load or with error lines,
// without crashing or hanging.

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    // n must not be negative: the cast would turn it into a huge size and the reserve would throw.
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Each unit opens an object and an array, two levels, inside the two of the root. Depth 45 thus
// peaks at 2 + 90 + 1 = 93 levels, under the limit of 100. At depth 100000, the 14 opening
// characters and 49 units of 29 fill 1435 columns and reach level 100, so the brace at column 1436
// is the one refused.
std::string DeepChildren(int depth) {
    return R"({"objects": [ )" + Repeat(R"({ "name": "N", "children": [ )", depth) + "{}" + Repeat(" ] }", depth) + " ]}";
}

struct Case {
    const char* what;
    std::string text;
    bool loads;
    std::string error = "";  // held by the first error line, when given
};

TEST(PathologicalLevels, AreAnsweredWithoutCrashing) {
    // Some number rows sit at the edge of a type: 4294967296 is 2^32, which cut to 32 bits would
    // become 0, and 1e39 fits a double but not a float.
    std::vector<Case> cases = {
        {"empty file", "", false},
        {"only a comment", "// nothing here\n", false},
        {"only spaces", "   \n\t  ", false},
        {"a lone string", "\"objects\"", false},
        {"null", "null", false},
        {"NUL bytes", std::string("{\"objects\": [\0]}", 15), false},
        {"children 45 deep", DeepChildren(45), true},
        {"children 100000 deep", DeepChildren(100000), false, "odd.json: line 1, column 1436: nested deeper than 100 levels"},
        {"arrays 5000 deep in a field",
         R"({"objects": [ { "components": [ { "type": "BoxCollider", "size": )" + Repeat("[", 5000) + Repeat("]", 5000) + " } ] } ]}",
         false},
        {"objects 100000 deep unclosed", R"({"objects": )" + Repeat("{\"objects\": [", 100000), false, "nested deeper than 100"},
        {"brackets in texts and comments do not count", R"({"objects": [ { "name": ")" + Repeat("[{", 200) + R"(" } /* )" + Repeat("[", 200) + R"( */ ]} // )" + Repeat("{", 200), true},
        {"20000 objects", R"({"objects": [ )" + Repeat(R"({ "name": "A" }, )", 19999) + R"({ "name": "A" } ]})", true},
        {"a name of a megabyte", R"({"objects": [ { "name": ")" + std::string(1 << 20, 'x') + R"(" } ]})", true},
        {"an id of a megabyte", R"({"objects": [ { "id": ")" + std::string(1 << 20, 'x') + R"(" } ]})", true},
        {"a reference to a very long id",
         R"({"objects": [ { "components": [ { "type": "PlayerCamera", "_target": "#)" + std::string(100000, 'y') + R"(" } ] } ]})",
         false},
        {"huge numbers", R"({"objects": [ { "position": [1e308, -1e308, 1], "rotation": [1e38, 1e39, -1e39] } ]})", false},
        {"a number too big for a double", "{\"objects\": [\n  { \"position\": [1, 2, 1e400] } ]}", false,
         "odd.json: line 2, column 24: invalid JSON: number overflow parsing '1e400'"},
        {"huge int in a hook argument",
         R"({"objects": [ { "id": "t", "components": [ { "type": "DelayedEvent", "_events": [ { "call": "#t.SetActive", "arg": 18446744073709551615 } ] } ] } ]})",
         false},
        {"enum number out of int range",
         R"({"objects": [ { "components": [ { "type": "Shape", "mesh": 4294967296 } ] } ]})", false},
        {"many errors", R"({"objects": [ )" + Repeat(R"({ "nope": 1 }, )", 4999) + R"({ "nope": 1 } ]})", false},
    };
    auto data = MakeTestGameData();
    Diag::SetQuiet(true);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = LevelLoader::CheckScene(*data, c.text, "odd.json");
        // An empty list of error lines means the text loads. Failure output is cut to 300
        // characters because some texts run to a megabyte.
        EXPECT_EQ(scene.empty(), c.loads) << (scene.empty() ? "" : scene.front().substr(0, 300));
        if (!c.error.empty() && !scene.empty()) {
            EXPECT_NE(scene.front().find(c.error), std::string::npos) << scene.front().substr(0, 300);
        }
        // rfind from position 0 can match at the start alone, so this tests the prefix. ASSERT
        // ends the test at the first bad line instead of repeating the failure for thousands.
        for (auto& e : scene) ASSERT_EQ(e.rfind("odd.json: ", 0), 0u) << e.substr(0, 300);
        // The result is ignored: a scene text need not be a valid template, the call just has to
        // return.
        LevelLoader::CheckTemplate(*data, c.text, "odd.json");
    }
    Diag::SetQuiet(false);
    Diag::Take();
}

}  // namespace

}  // namespace pathological_level_test
