/*
 * Checks a table of path names against two forms of one rule: the function that names the fault in
 * a path, and the regular expression made for the schema. A name added to the table is tried
 * against both, on its own and behind a folder prefix.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/core/DataPath.h"

namespace data_path_test {
namespace {

using F = DataPathFault;

struct PathCase {
    std::string name;
    F fault;
};

// Every name a level or an asset entry may give, with what the rule makes of it; the schema's
// pattern must agree with the rule on each.
const PathCase kPaths[] = {
    {"templates/rock", F::None},
    {"templates/ui/popup", F::None},
    {"pictures/a-b_c.png", F::None},
    {"Blue", F::None},
    {"a..b/.hidden", F::None},
    {"", F::Empty},
    {"templates\\x", F::Backslash},
    {"a/\n", F::ControlCharacter},
    {"a\tb", F::ControlCharacter},
    {std::string("a\0b", 3), F::ControlCharacter},
    {"/etc/passwd", F::Absolute},
    {"~/x", F::Absolute},
    {"~x", F::Absolute},
    {"C:/x", F::Absolute},
    {"../x", F::LeavesFolder},
    {"templates/../../x", F::LeavesFolder},
    {"a/..", F::LeavesFolder},
    {"a//b", F::NotPlain},
    {"./a", F::NotPlain},
    {"templates/.", F::NotPlain},
    {"a/", F::NotPlain},
};

TEST(DataPath, TheRuleAndTheSchemaPatternRefuseTheSameNames) {
    const std::regex plain(DataPathPattern(""), std::regex::ECMAScript);
    const std::regex templates(DataPathPattern("templates/"), std::regex::ECMAScript);
    for (const PathCase& c : kPaths) {
        EXPECT_EQ(CheckDataPath(c.name), c.fault) << c.name;
        // The fault text must be empty for a good name and only then, so no fault goes without a
        // message.
        EXPECT_EQ(DataPathFaultText(CheckDataPath(c.name)).empty(), c.fault == F::None) << c.name;
        EXPECT_EQ(std::regex_match(c.name, plain), c.fault == F::None) << c.name;
        // The verdict is worked out afresh for the prefixed name, since the prefix can change it:
        // an empty name becomes one ending in a slash, and a leading slash becomes a double one.
        const std::string inTemplates = "templates/" + c.name;
        EXPECT_EQ(std::regex_match(inTemplates, templates), CheckDataPath(inTemplates) == F::None) << inTemplates;
    }
}

}  // namespace
}  // namespace data_path_test
