/*
 * Turns a list of match results into three forms: summary lines for the console, a CSV and a
 * histogram drawn as SVG text. The three public functions are independent of one another; they
 * read the results and return text, leaving the writing to the caller. The CSV is also an input
 * format, since ReadBalanceCsv takes it back as a baseline, so its first columns and its one line
 * per match must hold. The histogram first fixes the bins, then the count axis, and then draws
 * everything from those two scales.
 */
#include "app/balance/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/sim/Report.h"
#include "engine/core/Format.h"

namespace {

const char* kOutcomes[] = {"won", "lost", "undecided"};

// An empty list gives 0.0 % rather than a division by zero.
std::string Percent(size_t part, size_t whole) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.1f %%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return buf;
}

// A CSV cell: quoted, with its quotes doubled, when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
    // A line break inside the text also becomes a blank, because ReadBalanceCsv reads line by line
    // and would take the rest for a new row. The text a "b", c comes out as "a ""b"", c" with its
    // outer quotes.
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n' || c == '\r') c = ' ';
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

// Rounds to tenths before formatting, so 12.34 is shown as 12.3.
std::string Seconds(double t) { return FormatNumber(std::round(t * 10) / 10); }

// The value below which the fraction `p` of the sorted values lie (nearest rank).
double Quantile(const std::vector<double>& sorted, double p) {
    // For 25 values and p = 0.1 the product 2.5 rounds up to rank 3. The list must be sorted and
    // not empty. CompareQuantile uses the same rule, so change both together or the summary and
    // the comparison will disagree.
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

// The percentages are of all results, crashed ones included, while CompareRuns leaves those out.
// With 50 won and 10 crashed of 100 matches, this shows 50.0 % and the comparison 55.6 %.
std::vector<std::string> BalanceSummary(const std::vector<MatchResult>& results) {
    std::vector<std::string> lines;
    for (const char* outcome : {"won", "lost", "undecided", "crashed", "timeout"}) {
        std::vector<double> times;
        for (const MatchResult& r : results)
            if (r.outcome == outcome) times.push_back(r.time);
        // A worker lost to a crash or a cap is a line only when it happened.
        if (times.empty() && (std::string(outcome) == "crashed" || std::string(outcome) == "timeout")) continue;
        char buf[160];
        std::snprintf(buf, sizeof buf, "%-10s %6zu  %s", outcome, times.size(), Percent(times.size(), results.size()).c_str());
        std::string line = buf;
        if (!times.empty() && (std::string(outcome) == "won" || std::string(outcome) == "lost")) {
            // The minimum, the maximum and the quantiles are all read by position, so the times
            // have to be sorted first.
            std::sort(times.begin(), times.end());
            line += "   time to outcome: min " + Seconds(times.front()) + "  p10 " + Seconds(Quantile(times, 0.1)) + "  p50 " +
                    Seconds(Quantile(times, 0.5)) + "  p90 " + Seconds(Quantile(times, 0.9)) + "  max " + Seconds(times.back()) + " s";
        }
        lines.push_back(line);
    }
    return lines;
}

std::string BalanceCsv(const std::vector<MatchResult>& results) {
    std::ostringstream o;
    // ReadBalanceCsv recognises the file by "seed,outcome,time" at its start and reads those three
    // columns by position. New columns can follow them without upsetting it.
    o << "seed,outcome,time,player_stages,opponent_stages,player_buildings_destroyed,opponent_buildings_destroyed,"
         "catapult_bought_by,leader_deaths,reason\n";
    for (const MatchResult& r : results) {
        const MatchFigures& f = r.figures;
        // Index 0 is the player and 1 the opponent, as in the stage and building columns.
        std::string catapult = f.catapultBought[0] && f.catapultBought[1] ? "both" : f.catapultBought[0] ? "player" : f.catapultBought[1] ? "opponent" : "none";
        o << r.seed << "," << r.outcome << "," << (r.time >= 0 ? FormatNumber(r.time) : "") << "," << f.stages[0] << "," << f.stages[1]
          << "," << f.buildingsLost[0] << "," << f.buildingsLost[1] << "," << catapult << "," << f.leaderDeaths << ","
          << CsvField(r.reason) << "\n";
    }
    return o.str();
}

std::string BalanceHistogramSvg(const std::vector<MatchResult>& results, const std::string& title) {
    const double W = 960, H = 440, left = 70, right = 20, top = 60, bottom = 70;
    double lo = 1e300, hi = -1e300;
    for (const MatchResult& r : results) {
        if (r.outcome == "undecided") continue;
        lo = std::min(lo, r.time);
        hi = std::max(hi, r.time);
    }
    // With no match to place on the time axis, the start values are still the wrong way round; a
    // range of 0 to 0 then gives a single empty bin.
    if (lo > hi) lo = hi = 0;
    // Bins of a round width, about thirty of them over the range.
    double width = 1;
    // Takes the first width that needs no more than 30 steps. Times from 100 to 400 span 300 s: 5
    // would need 60 steps, 10 needs 30 and is chosen.
    for (double w : {1.0, 2.0, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 500.0})
        if ((hi - lo) / w <= 30) {
            width = w;
            break;
        }
    // The first edge is a multiple of the width at or below the earliest time. The extra bin in
    // the next line holds the latest time when it falls on an edge: 100 to 400 in tens makes 31
    // bins.
    const double first = std::floor(lo / width) * width;
    const size_t bins = static_cast<size_t>(std::floor((hi - first) / width)) + 1;
    std::vector<size_t> won(bins), lost(bins);
    // Starts at 1 so that the count axis has a height even when every bin is empty.
    size_t tallest = 1;
    for (const MatchResult& r : results) {
        if (r.outcome == "undecided") continue;
        // The minimum keeps a time at the very end inside the last bin should the division round
        // up.
        size_t b = std::min(bins - 1, static_cast<size_t>((r.time - first) / width));
        (r.outcome == "won" ? won : lost)[b]++;
        tallest = std::max(tallest, won[b] + lost[b]);
    }
    // Whole-match steps on the count axis, four of them.
    const size_t step = (tallest + 3) / 4;
    // Raises the axis to four whole steps: a tallest bar of 10 gives a step of 3 and an axis up to
    // 12.
    tallest = step * 4;
    const double plotW = W - left - right, plotH = H - top - bottom, barW = plotW / static_cast<double>(bins);
    // SVG's y grows downwards, so a count of 0 lands at the bottom of the plot, 370, and the full
    // axis at its top, 60.
    auto Y = [&](double count) { return top + plotH * (1 - count / static_cast<double>(tallest)); };
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#fbfaf6\"/>\n";
    // The title carries file and level names, which may hold characters that have a meaning in
    // XML.
    o << "<text x=\"" << left << "\" y=\"28\" font-size=\"18\">" << SvgEscape(title) << "</text>\n";
    o << "<text x=\"" << left << "\" y=\"46\">";
    for (const char* outcome : kOutcomes) {
        size_t n = 0;
        for (const MatchResult& r : results) n += r.outcome == outcome ? 1 : 0;
        o << outcome << " " << n << "   ";
    }
    o << "(" << results.size() << " matches; undecided ones have no time)</text>\n";
    for (size_t i = 0; i <= 4; ++i) {
        double count = static_cast<double>(step * i);
        o << "<line x1=\"" << left << "\" x2=\"" << W - right << "\" y1=\"" << Y(count) << "\" y2=\"" << Y(count) << "\" stroke=\"#ddd\"/>";
        o << "<text x=\"" << left - 8 << "\" y=\"" << Y(count) + 4 << "\" text-anchor=\"end\">" << FormatNumber(count) << "</text>\n";
    }
    for (size_t b = 0; b < bins; ++b) {
        double x = left + barW * static_cast<double>(b);
        // Bars are two units narrower than their bin to leave a gap, but at least 1 wide so that
        // they do not vanish when there are many bins.
        if (won[b]) o << "<rect x=\"" << x + 1 << "\" y=\"" << Y(static_cast<double>(won[b])) << "\" width=\"" << std::max(1.0, barW - 2) << "\" height=\"" << top + plotH - Y(static_cast<double>(won[b])) << "\" fill=\"#2f6bff\"/>\n";
        // Lost matches stand on top of the won ones: with 3 won and 2 lost, this bar runs from the
        // height of 3 up to that of 5.
        if (lost[b]) o << "<rect x=\"" << x + 1 << "\" y=\"" << Y(static_cast<double>(won[b] + lost[b])) << "\" width=\"" << std::max(1.0, barW - 2) << "\" height=\"" << Y(static_cast<double>(won[b])) - Y(static_cast<double>(won[b] + lost[b])) << "\" fill=\"#e03b3b\"/>\n";
    }
    // Round times under the bars, at most ten steps; the bins' edges are multiples of their width.
    const double end = first + width * static_cast<double>(bins);
    // A tick step is never finer than a bin.
    const double tickStep = std::max(width, RoundTickStep(end - first, 10));
    // Starts at the first multiple of the step inside the plot. The small margin keeps the last
    // label when repeated addition lands just above `end`.
    for (double t = std::ceil(first / tickStep) * tickStep; t <= end + 1e-9; t += tickStep)
        o << "<text x=\"" << left + plotW * (t - first) / (end - first) << "\" y=\"" << top + plotH + 18 << "\" text-anchor=\"middle\">"
          << FormatNumber(t) << "</text>\n";
    o << "<text x=\"" << left + plotW / 2 << "\" y=\"" << H - 24 << "\" text-anchor=\"middle\">game time to the outcome (s), bins of " << FormatNumber(width) << " s</text>\n";
    o << "<text transform=\"translate(20," << top + plotH / 2 << ") rotate(-90)\" text-anchor=\"middle\">matches</text>\n";
    o << "<text x=\"" << W - right - 120 << "\" y=\"28\" fill=\"#2f6bff\">won</text><text x=\"" << W - right - 70 << "\" y=\"28\" fill=\"#e03b3b\">lost</text>\n";
    o << "</svg>\n";
    return o.str();
}
