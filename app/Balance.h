#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/MatchResult.h"

struct BalanceOptions {
    std::string level;       // a scene of the build list, by name
    std::string scene;       // or a scene file
    std::string seeds = "1-500";
    bool autopilot = false;  // otherwise the player stays idle
    double seconds = 0;      // 0: until the outcome, up to one game hour
    int jobs = 0;            // 0: one per core
    std::string csv;         // one line per seed
    std::string report;      // SVG of the outcome times
    std::string gameData;
};

// "A-B", "N" or lists of them ("1-10,15"): the seeds in the order given. False with `error` set
// for anything else.
bool ParseSeedRange(const std::string& text, std::vector<uint64_t>& seeds, std::string& error);

// Runs one `sim` worker process per seed, `jobs` at a time, and prints the counts, the rates and
// the times to the outcome. Returns the exit code.
int RunBalance(const BalanceOptions& options);

// The summary lines for a set of results (outcome counts and rates, times per outcome).
std::vector<std::string> BalanceSummary(const std::vector<MatchResult>& results);
// The CSV text, one header line and one line per result.
std::string BalanceCsv(const std::vector<MatchResult>& results);
// A histogram of the outcome times, one series per outcome, as SVG.
std::string BalanceHistogramSvg(const std::vector<MatchResult>& results, const std::string& title);
