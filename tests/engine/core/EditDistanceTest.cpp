/*
 * Checks the edit count between two words against a table, in both directions, since the distance
 * must be symmetric.
 */
#include <gtest/gtest.h>

#include "engine/core/EditDistance.h"

namespace edit_distance_test {
namespace {

TEST(EditDistance, CountsSingleLetterEditsWithASwapAsOneAndCaseAsNone) {
    struct Case {
        const char* a;
        const char* b;
        size_t edits;
    };
    // "abc" and "ca" are 3 apart, not 2: swapping to "ac" and then inserting the b would edit
    // inside a pair already swapped, which isn't counted.
    const Case cases[] = {
        {"", "", 0},           {"", "abc", 3},          {"abc", "", 3},
        {"health", "health", 0}, {"Health", "hEALTH", 0}, {"heatlh", "health", 1},   // swap
        {"helth", "health", 1},  {"heallth", "health", 1}, {"hexlth", "health", 1},  // insert, delete, replace
        {"ab", "ba", 1},         {"abc", "ca", 3},        {"kitten", "sitting", 3},
        {"levle", "level", 1},   {"simm", "sim", 1},      {"abcd", "badc", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditDistance(c.a, c.b), c.edits) << c.a << " -> " << c.b;
        EXPECT_EQ(EditDistance(c.b, c.a), c.edits) << c.b << " -> " << c.a;
    }
}

}  // namespace
}  // namespace edit_distance_test
