/*
 * Sets one run against a baseline and says whether the differences could be chance. ReadBalanceCsv
 * rebuilds results from an earlier run's CSV, and CompareRuns takes two such lists, wherever they
 * came from, and returns lines of text. Win rates go through TwoProportionP and outcome times
 * through RankTestP; both give a p-value that CompareVerdict holds against one shared threshold.
 * The helpers that pick times and quantiles work on sorted lists, so the sorting must come first.
 */
#include "app/balance/BalanceCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Format.h"

// The helpers' names are the file's own: the sources are compiled in batches.
namespace {

constexpr double kCompareNoise = 0.05;  // a difference this likely by chance alone or more is noise

// std::getline yields no cell after a final comma, so that one is added by hand: "7,won," gives
// three cells, the last empty. Quotes are not interpreted, which is enough while the reader uses
// just the first three columns and the quoted reason comes last.
std::vector<std::string> CompareSplitCsv(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

// The outcomes of a match that was played to its end or its time limit; these form the denominator
// of the win rates.
bool CompareCounted(const MatchResult& r) { return r.outcome == "won" || r.outcome == "lost" || r.outcome == "undecided"; }

// Negative times stand for "no time" and are left out. The result is sorted because
// CompareQuantile picks by position.
std::vector<double> CompareTimesOf(const std::vector<MatchResult>& results, const std::string& outcome) {
    std::vector<double> out;
    for (const MatchResult& r : results)
        if (r.outcome == outcome && r.time >= 0) out.push_back(r.time);
    std::sort(out.begin(), out.end());
    return out;
}

// Nearest rank: for 5 times and p = 0.5, 2.5 rounds up to rank 3, the middle one. The list must
// not be empty, since the clamp would then have a lower bound of 1 above an upper bound of 0.
double CompareQuantile(const std::vector<double>& sorted, double p) {
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

std::string CompareFixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string CompareSigned(double v, int decimals) {
    // Anything that would round to zero becomes plain zero: with one decimal, -0.04 is below the
    // limit of 0.05 and prints as "+0.0".
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;  // no "-0.0"
    return (v >= 0 ? "+" : "") + CompareFixed(v, decimals);
}

// Very small values get a bound, since three decimals would show them as 0.000.
std::string ComparePValue(double p) { return p < 0.001 ? "p < 0.001" : "p = " + CompareFixed(p, 3); }

std::string CompareVerdict(double p, size_t a, size_t b) {
    if (p < kCompareNoise) return "beyond noise (" + ComparePValue(p) + ")";
    return "within noise for " + std::to_string(a) + " and " + std::to_string(b) + " matches (" + ComparePValue(p) + ")";
}

}  // namespace

bool ReadBalanceCsv(const std::string& file, std::vector<MatchResult>& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot read the file";
        return false;
    }
    out.clear();
    std::string line;
    // Only the start of the header is compared, so columns added after the time do not make a file
    // unreadable.
    if (!std::getline(in, line) || line.rfind("seed,outcome,time", 0) != 0) {
        error = file + ":1: not a CSV of `stonewood balance` (its first line starts \"seed,outcome,time\")";
        return false;
    }
    for (int number = 2; std::getline(in, line); ++number) {
        // A file saved with CRLF line ends keeps its '\r' after getline.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto cells = CompareSplitCsv(line);
        MatchResult r;
        try {
            if (cells.size() < 3) throw std::invalid_argument("too few columns");
            size_t used = 0;
            r.seed = std::stoull(cells[0], &used);
            // std::stoull stops quietly at the first character that is no digit, so "12x" would
            // pass as 12 without this test.
            if (used != cells[0].size()) throw std::invalid_argument("seed");
            r.outcome = cells[1];
            // An empty time becomes -1, the reverse of BalanceCsv, which leaves the cell empty for
            // negative times.
            r.time = cells[2].empty() ? -1 : std::stod(cells[2]);
        } catch (const std::exception&) {
            error = file + ":" + std::to_string(number) + ": expected SEED,OUTCOME,TIME,..., got \"" + line + "\"";
            return false;
        }
        if (!CompareCounted(r) && r.outcome != "crashed" && r.outcome != "timeout") {
            error = file + ":" + std::to_string(number) + ": unknown outcome \"" + r.outcome + "\"";
            return false;
        }
        out.push_back(r);
    }
    return true;
}

// Pools both runs into one win rate and measures the gap in standard errors. For 50 of 100 against
// 60 of 100 the pooled rate is 0.55, the standard error about 0.070 and the gap about 1.42 of
// them, so p is about 0.155: within noise.
double TwoProportionP(size_t winsA, size_t a, size_t winsB, size_t b) {
    if (a == 0 || b == 0) return 1;
    const double pa = static_cast<double>(winsA) / static_cast<double>(a), pb = static_cast<double>(winsB) / static_cast<double>(b);
    const double pooled = static_cast<double>(winsA + winsB) / static_cast<double>(a + b);
    const double se = std::sqrt(pooled * (1 - pooled) * (1 / static_cast<double>(a) + 1 / static_cast<double>(b)));
    if (se == 0) return 1;  // both all won or all lost
    // erfc(z / sqrt(2)) is the chance that a standard normal value lies at least z from 0 on
    // either side.
    return std::erfc(std::fabs(pb - pa) / se / std::sqrt(2.0));
}

// Ranks both sets together and asks whether the ranks of `a` sum to more or less than chance would
// give. For {1, 2} against {3, 4} the rank sum is 3, u is 0 and its expected value 2; the variance
// is 5/3, z about 1.16 and p about 0.245.
double RankTestP(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n1 = a.size(), n2 = b.size(), n = n1 + n2;
    if (n1 == 0 || n2 == 0) return 1;
    std::vector<std::pair<double, int>> all;
    for (double v : a) all.push_back({v, 0});
    for (double v : b) all.push_back({v, 1});
    std::sort(all.begin(), all.end());
    // Ranks from 1, ties sharing their mean rank; the ties shrink the variance.
    double rankSumA = 0, tieTerm = 0;
    // Each pass handles one group of equal times, from i up to but not including j. In 10, 20, 20,
    // 30 the two 20s hold ranks 2 and 3, so each gets 2.5, and the group adds 2*2*2 - 2 = 6 to the
    // tie term.
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && all[j].first == all[i].first) ++j;
        const double mean = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
        const double t = static_cast<double>(j - i);
        tieTerm += t * t * t - t;
        for (size_t k = i; k < j; ++k)
            if (all[k].second == 0) rankSumA += mean;
        i = j;
    }
    const double d1 = static_cast<double>(n1), d2 = static_cast<double>(n2), dn = static_cast<double>(n);
    // Subtracting the smallest rank sum that n1 values can have leaves u between 0 and n1 * n2,
    // with `mu` as its middle.
    const double u = rankSumA - d1 * (d1 + 1) / 2;
    const double mu = d1 * d2 / 2;
    // If all times are equal, the tie term divided by n(n - 1) is n + 1 and the variance falls to
    // zero, which the next test catches before the division. Both sets hold a value here, so n - 1
    // is at least 1.
    const double variance = d1 * d2 / 12 * ((dn + 1) - tieTerm / (dn * (dn - 1)));
    if (variance <= 0) return 1;  // every time alike
    // With the continuity correction.
    const double z = std::max(0.0, std::fabs(u - mu) - 0.5) / std::sqrt(variance);
    return std::erfc(z / std::sqrt(2.0));
}

std::vector<std::string> CompareRuns(const std::vector<MatchResult>& baseline, const std::string& baselineName,
                                     const std::vector<MatchResult>& run, const std::string& runName) {
    auto count = [](const std::vector<MatchResult>& rs, const char* outcome) {
        return static_cast<size_t>(std::count_if(rs.begin(), rs.end(), [&](const MatchResult& r) { return r.outcome == outcome; }));
    };
    auto counted = [](const std::vector<MatchResult>& rs) {
        return static_cast<size_t>(std::count_if(rs.begin(), rs.end(), CompareCounted));
    };
    const size_t na = counted(baseline), nb = counted(run), wa = count(baseline, "won"), wb = count(run, "won");
    std::vector<std::string> lines;
    lines.push_back("compare: " + runName + " (" + std::to_string(nb) + " matches) against the baseline " + baselineName + " (" +
                    std::to_string(na) + " matches)");
    // A run without counted matches shows a rate of 0, and the verdict is replaced by "nothing to
    // compare".
    const double ra = na ? 100.0 * static_cast<double>(wa) / static_cast<double>(na) : 0;
    const double rb = nb ? 100.0 * static_cast<double>(wb) / static_cast<double>(nb) : 0;
    lines.push_back("  win rate      " + CompareFixed(ra, 1) + " % -> " + CompareFixed(rb, 1) + " %  (" + CompareSigned(rb - ra, 1) + " points)  " +
                    (na && nb ? CompareVerdict(TwoProportionP(wa, na, wb, nb), na, nb) : "nothing to compare"));
    for (const char* outcome : {"won", "lost"}) {
        auto ta = CompareTimesOf(baseline, outcome), tb = CompareTimesOf(run, outcome);
        // "won" gets one more blank than "lost", so the percentiles of both lines start in the
        // same column.
        std::string line = std::string("  ") + outcome + " at" + std::string(outcome == std::string("won") ? "       " : "      ");
        if (ta.empty() || tb.empty()) {
            line += "no " + std::string(outcome) + " matches in " + (ta.empty() && tb.empty() ? "either run" : ta.empty() ? "the baseline" : "this run");
            lines.push_back(line);
            continue;
        }
        for (auto [name, p] : {std::pair<const char*, double>{"p10", 0.1}, {"p50", 0.5}, {"p90", 0.9}}) {
            double a = CompareQuantile(ta, p), b = CompareQuantile(tb, p);
            // The change is the run minus the baseline, so a plus means that the outcome came
            // later in the run.
            line += std::string(name) + " " + CompareFixed(a, 1) + " -> " + CompareFixed(b, 1) + " s (" + CompareSigned(b - a, 1) + ")  ";
        }
        line += CompareVerdict(RankTestP(ta, tb), ta.size(), tb.size());
        lines.push_back(line);
    }
    const size_t lost = baseline.size() - na + run.size() - nb;
    if (lost) lines.push_back("  (" + std::to_string(lost) + " crashed or timed-out matches count in neither run)");
    return lines;
}
