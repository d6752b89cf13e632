/*
 * Runs a table of seed texts through ParseSeedRange and checks the verdict, then the seeds on
 * success or the error text on refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/balance/Balance.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace seed_range_test {

TEST(SeedRange, RangesSeedsAndListsInTheOrderGiven) {
    struct Case {
        std::string text;
        std::vector<uint64_t> seeds;  // empty: refused
    };
    // Order matters: "1-2,9,5-6" must keep 9 ahead of 5. The twenty-digit bound exceeds what
    // uint64_t holds, while "1-2000000" fits the type and must still be refused.
    for (const Case& c : std::vector<Case>{{"1-3", {1, 2, 3}},
                                           {"7", {7}},
                                           {"4-4", {4}},
                                           {"1-2,9,5-6", {1, 2, 9, 5, 6}},
                                           {"0-1", {0, 1}},
                                           {"5-1", {}},
                                           {"", {}},
                                           {"1-", {}},
                                           {"-3", {}},
                                           {"a-b", {}},
                                           {"1,,2", {}},
                                           {"1-99999999999999999999", {}},
                                           {"1-2000000", {}}}) {
        std::vector<uint64_t> seeds;
        std::string error;
        bool ok = ParseSeedRange(c.text, seeds, error);
        // An empty list stands for refusal, so the table cannot express a text accepted with no
        // seeds.
        EXPECT_EQ(ok, !c.seeds.empty()) << "\"" << c.text << "\": " << error;
        // After a refusal the contents of `seeds` go unchecked.
        if (ok) EXPECT_EQ(seeds, c.seeds) << c.text;
        else EXPECT_NE(error.find("--seeds"), std::string::npos) << error;
    }
}

}  // namespace seed_range_test
