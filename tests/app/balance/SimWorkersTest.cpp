#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/balance/BalanceReport.h"
#include "app/balance/SimWorkers.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace sim_workers_test {

// Workers that die, hang or run away with memory: each becomes a result of its own, "crashed"
// or "timeout" with its reason, and the matches of the others stand. The workers here are small
// shell commands standing in for `stonewood sim`: they write the result a sim would, or misbehave.
TEST(SimWorkers, AWorkerThatDiesOrPassesACapIsARowOfItsOwn) {
    struct Case {
        uint64_t seed;
        std::string command;  // run by /bin/sh; $0 is the result file
        std::string outcome;
        std::string reason;   // a part of it
    };
    const std::string good = "printf '%s' '{\"seed\": SEED, \"outcome\": \"won\", \"time\": 280.5, \"stages\": [4, 1], "
                             "\"buildingsLost\": [0, 0], \"catapultBought\": [false, false], \"leaderDeaths\": 0, \"playerDeaths\": 0}' > \"$0\"";
    auto withSeed = [&](uint64_t seed) { return std::string(good).replace(good.find("SEED"), 4, std::to_string(seed)); };
    const std::vector<Case> cases = {
        {1, withSeed(1), "won", ""},
        {2, "kill -KILL $$", "crashed", "killed by signal 9"},
        {3, "sleep 30", "timeout", "ran longer than 3 s (--worker-seconds)"},
        // Some 200 MiB held for a while, against a cap of 64 MiB.
        {4, "exec /usr/bin/python3 -c 'import time; x = bytearray(200 << 20); time.sleep(30)'", "crashed",
         "more than 64 MiB (--worker-memory)"},
        {5, "echo 'the engine fell over' >&2; exit 1", "crashed", "exited with 1: the engine fell over"},
        {6, withSeed(6), "won", ""},
    };
    std::vector<uint64_t> seeds;
    for (const Case& c : cases) seeds.push_back(c.seed);
    SimWorkerLimits limits;
    limits.seconds = 3;
    limits.memoryMiB = 64;
    limits.program = "/bin/sh";
    SimWorkersOutcome out = RunSimWorkers(seeds, 3, [&](uint64_t seed, const std::filesystem::path& folder) {
        return std::vector<std::string>{"-c", cases[seed - 1].command, (folder / "result.json").string()};
    }, limits);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.done, cases.size());
    EXPECT_EQ(out.crashed, 4u);
    ASSERT_EQ(out.results.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const MatchResult& r = out.results[i];
        EXPECT_EQ(r.seed, cases[i].seed);
        EXPECT_EQ(r.outcome, cases[i].outcome) << "seed " << cases[i].seed << ": " << r.reason;
        EXPECT_NE(r.reason.find(cases[i].reason), std::string::npos) << "seed " << cases[i].seed << ": " << r.reason;
    }
    // The CSV keeps every seed, each crashed one with its reason; the summary counts them apart.
    const std::string csv = BalanceCsv(out.results);
    EXPECT_NE(csv.find("\n2,crashed,,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n3,timeout,,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("killed by signal 9"), std::string::npos) << csv;
    auto summary = BalanceSummary(out.results);
    ASSERT_EQ(summary.size(), 5u);
    EXPECT_EQ(summary[0].rfind("won             2   33.3 %", 0), 0u) << summary[0];
    EXPECT_EQ(summary[3].rfind("crashed         3   50.0 %", 0), 0u) << summary[3];
    EXPECT_EQ(summary[4].rfind("timeout         1   16.7 %", 0), 0u) << summary[4];
}

}  // namespace sim_workers_test
