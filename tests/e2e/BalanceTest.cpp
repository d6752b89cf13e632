// `stonewood balance` against `stonewood sim`: the same seeds give the same matches, whether one
// worker plays them or several.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace balance_test {

namespace {

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        std::string cell;
        while (std::getline(cellsIn, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// "outcome: won at 277.8 s" of a sim run, as "won at 277.8 s".
std::string SimOutcome(const std::string& out) {
    auto at = out.rfind("outcome: ");
    if (at == std::string::npos) return "";
    return out.substr(at + 9, out.find('\n', at) - at - 9);
}

std::string Tenths(const std::string& seconds) {
    std::ostringstream o;
    o << std::round(std::stod(seconds) * 10) / 10;
    return o.str();
}

}  // namespace

TEST(Balance, SeedsPlayAsInSimWithOneWorkerOrSeveral) {
    TempDir dir;
    const std::vector<std::string> seeds = {"1", "2", "3"};
    std::string csv[2];
    for (int run = 0; run < 2; ++run) {
        const std::string file = dir.path + "/run" + std::to_string(run) + ".csv";
        auto r = RunStonewood({"balance", "--level", "000", "--seeds", "1-3", "--autopilot", "--jobs", run == 0 ? "1" : "3", "--csv",
                               file, "--report", dir.path + "/times.svg"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("won             3  100.0 %"), std::string::npos) << r.out;
        csv[run] = dir.Read("run" + std::to_string(run) + ".csv");
    }
    EXPECT_EQ(csv[0], csv[1]);

    auto rows = CsvRows(csv[0]);
    ASSERT_EQ(rows.size(), seeds.size() + 1) << csv[0];
    EXPECT_EQ(rows[0][0], "seed");
    for (size_t i = 0; i < seeds.size(); ++i) {
        const auto& row = rows[i + 1];
        ASSERT_GE(row.size(), 9u) << csv[0];
        EXPECT_EQ(row[0], seeds[i]);
        // A won match of 000 completed all four of the player's stages (one more for every
        // building it lost and built again).
        EXPECT_GE(std::stoi(row[3]), 4) << csv[0];
        auto sim = RunStonewood({"sim", "--level", "000", "--seed", seeds[i], "--autopilot", "--until-outcome", "--data-dir",
                                 dir.path + "/user" + seeds[i]});
        ASSERT_EQ(sim.code, 0) << sim.err;
        EXPECT_EQ(SimOutcome(sim.out), row[1] + " at " + Tenths(row[2]) + " s") << "seed " << seeds[i];
    }
    std::string svg = dir.Read("times.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("game time to the outcome"), std::string::npos);
}

TEST(Balance, BadInputStopsAtOnceWithOneMessage) {
    for (std::vector<std::string> args : {std::vector<std::string>{"balance", "--level", "000", "--seeds", "5-1"},
                                          {"balance", "--level", "000", "--seeds", "x"},
                                          {"balance", "--level", "nowhere", "--seeds", "1-50"},
                                          {"balance", "--seeds", "1-2"},
                                          {"balance", "--level", "000", "--autopilot", "--idle"}}) {
        auto r = RunStonewood(args);
        EXPECT_EQ(r.code, 2) << args[1] << " " << args[2] << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    auto unknown = RunStonewood({"balance", "--level", "nowhere", "--seeds", "1-50", "--jobs", "4"});
    EXPECT_EQ(unknown.code, 2);
    size_t first = unknown.err.find("nowhere");
    ASSERT_NE(first, std::string::npos) << unknown.err;
    EXPECT_EQ(unknown.err.find("seed ", unknown.err.find("seed ") + 1), std::string::npos) << unknown.err;
}

// A run against a baseline: the CSV of an earlier run of the same level differs by nothing, and
// an idle player against the autopilot by everything; a level by name is played on the same seeds.
TEST(Balance, CompareSaysWhetherADifferenceIsBeyondNoise) {
    TempDir dir;
    const std::string base = dir.path + "/base.csv", idle = dir.path + "/idle.csv";
    ASSERT_EQ(RunStonewood({"balance", "--level", "000", "--seeds", "1-6", "--autopilot", "--jobs", "4", "--csv", base}).code, 0);
    ASSERT_EQ(RunStonewood({"balance", "--level", "000", "--seeds", "1-6", "--jobs", "4", "--seconds", "60", "--csv", idle}).code, 0);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        {{"--compare", base},
         {"compare: level 000 (6 matches) against the baseline " + base + " (6 matches)",
          "win rate      100.0 % -> 100.0 %  (+0.0 points)  within noise for 6 and 6 matches (p = 1.000)", "won at       p10 "}},
        {{"--compare", idle}, {"win rate      0.0 % -> 100.0 %  (+100.0 points)  beyond noise (p < 0.001)", "no won matches in the baseline"}},
        {{"--compare", "001"}, {"balance: the baseline level 001, the same seeds", "against the baseline level 001 (6 matches)"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"balance", "--level", "000", "--seeds", "1-6", "--autopilot", "--jobs", "4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunStonewood(args);
        EXPECT_EQ(r.code, 0) << r.err;
        for (auto& f : c.fragments) EXPECT_NE(r.out.find(f), std::string::npos) << f << "\n" << r.out;
    }
    dir.Write("bad.csv", "seed,outcome,time\n1,won,280\n2,flew,3\n");
    auto bad = RunStonewood({"balance", "--level", "000", "--seeds", "1-2", "--compare", dir.path + "/bad.csv"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("bad.csv:3: unknown outcome \"flew\""), std::string::npos) << bad.err;
}

// Without --seconds, --until-outcome plays the match to its end.
TEST(Balance, UntilOutcomeAloneEndsAWonMatch) {
    TempDir dir;
    auto r = RunStonewood({"sim", "--level", "000", "--autopilot", "--until-outcome", "--data-dir", dir.path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(SimOutcome(r.out).substr(0, 6), "won at") << r.out;
}

// The progress line goes by game time: every ten game seconds and at each key moment (a stage,
// a destruction: a bar moves), so a run prints the same lines on any machine, however fast.
TEST(Balance, ProgressLinesComeOnGameTime) {
    TempDir dir;
    auto r = RunStonewood({"sim", "--level", "000", "--seconds", "45", "--progress", "--data-dir", dir.path});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> tens;
    std::string bars;  // the two bars of the line before
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line) && line.rfind("sim:", 0) != 0) {
        if (line.rfind("t ", 0) != 0) continue;
        std::string t = line.substr(2, line.find(" s ") - 2);
        t.erase(0, t.find_first_not_of(' '));
        std::string now = line.substr(line.find("player"), line.find("  AI") - line.find("player"));
        if (t.size() > 2 && t.substr(t.size() - 2) == ".0" && std::stoi(t) % 10 == 0) tens.push_back(t);
        else EXPECT_NE(now, bars) << "a line between the ten-second ones without a key moment: " << line;
        bars = now;
    }
    EXPECT_EQ(tens, (std::vector<std::string>{"0.0", "10.0", "20.0", "30.0", "40.0"})) << r.out;
}

}  // namespace balance_test
