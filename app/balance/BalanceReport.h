#pragma once
#include <string>
#include <vector>

#include "app/sim/MatchResult.h"

// The figures of many matches of one level, as `balance` prints and writes them.

// Outcome counts and rates, and the time to each outcome: minimum, percentiles, maximum.
std::vector<std::string> BalanceSummary(const std::vector<MatchResult>& results);
// The CSV text, one header line and one line per result.
std::string BalanceCsv(const std::vector<MatchResult>& results);
// A histogram of the outcome times, won and lost in their colours, as SVG.
std::string BalanceHistogramSvg(const std::vector<MatchResult>& results, const std::string& title);
