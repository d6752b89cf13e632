#pragma once
#include <string>
#include <vector>

#include "app/sim/MatchResult.h"

// `balance --compare`: a run of a level against a baseline (another level, or the CSV of an
// earlier run), with a verdict on whether each difference is beyond what chance alone makes of
// so many seeds.

// Reads the CSV that `balance --csv` writes. False (with `error`: file and line) when it is not one.
bool ReadBalanceCsv(const std::string& file, std::vector<MatchResult>& out, std::string& error);

// A two-sided p-value for the difference of two win rates (two-proportion z-test) and of two
// sets of times (Mann-Whitney rank test, normal approximation with ties): the chance that two
// runs of one and the same level differ at least as much. 1 when there is nothing to compare.
double TwoProportionP(size_t winsA, size_t a, size_t winsB, size_t b);
double RankTestP(const std::vector<double>& a, const std::vector<double>& b);

// The lines `balance --compare` prints: the win rate and the time percentiles of won and of lost
// matches, before and after, the change, its p-value and the verdict. Crashed and timed-out
// matches count in neither run.
std::vector<std::string> CompareRuns(const std::vector<MatchResult>& baseline, const std::string& baselineName,
                                     const std::vector<MatchResult>& run, const std::string& runName);
