/*
 * Turns a match timeline into one SVG string and writes it to a file. The X and Y helpers map
 * seconds and bar values to pixels, and grid, curves and marks all go through them, so they stay
 * aligned. Elements are emitted back to front, since SVG paints later ones on top.
 */
#include "app/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Format.h"

namespace {

// Works on single characters in one pass, so the & of an entity it has just added is not escaped
// again.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

std::string RenderReportSvg(const MatchTimeline& tl) {
    const double W = 960, H = 420, left = 60, right = 20, top = 50, bottom = 60;
    // At least one second, so that X never divides by zero for an empty or very short match.
    double tEnd = tl.samples.empty() ? 1 : std::max(1.0, tl.samples.back().t);
    auto X = [&](double t) { return left + (W - left - right) * t / tEnd; };
    // SVG's y grows downwards, hence the flip: 100 lands at 50, 25 at 282.5 and 0 at 360. Values
    // are not clamped.
    auto Y = [&](double v) { return top + (H - top - bottom) * (1 - v / 100.0); };
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#fbfaf6\"/>\n";
    o << "<text x=\"" << left << "\" y=\"28\" font-size=\"18\">Level " << Escape(tl.scene) << ": " << Escape(tl.outcome) << "</text>\n";
    for (int v = 0; v <= 100; v += 25) {
        o << "<line x1=\"" << left << "\" x2=\"" << W - right << "\" y1=\"" << Y(v) << "\" y2=\"" << Y(v) << "\" stroke=\"#ddd\"/>";
        o << "<text x=\"" << left - 8 << "\" y=\"" << Y(v) + 4 << "\" text-anchor=\"end\">" << v << "</text>\n";
    }
    int ticks = 8;
    for (int i = 0; i <= ticks; ++i) {
        // The label is rounded but its position is not: with tEnd 100 the second tick stands at
        // 12.5 s and reads "13 s".
        double t = tEnd * i / ticks;
        o << "<text x=\"" << X(t) << "\" y=\"" << H - bottom + 18 << "\" text-anchor=\"middle\">" << FormatNumber(std::round(t)) << " s</text>\n";
    }
    auto line = [&](bool player, const char* colour) {
        o << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2.5\" points=\"";
        for (auto& s : tl.samples) o << X(s.t) << "," << Y(player ? s.player : s.enemy) << " ";
        o << "\"/>\n";
    };
    line(true, "#2f6bff");
    line(false, "#e03b3b");
    int row = 0;
    for (auto& m : tl.marks) {
        const char* c = m.side == 0 ? "#2f6bff" : (m.side == 1 ? "#e03b3b" : "#333");
        double x = X(m.t);
        o << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << top << "\" y2=\"" << H - bottom << "\" stroke=\"" << c
          << "\" stroke-dasharray=\"3,3\" stroke-opacity=\"0.6\"/>";
        // Labels cycle through eight rows, 13 pixels apart, so that marks close in time stay
        // readable; the ninth is back on the top row.
        o << "<text x=\"" << x + 3 << "\" y=\"" << top + 12 + 13 * (row++ % 8) << "\" fill=\"" << c << "\" font-size=\"10\">"
          << Escape(m.text) << "</text>\n";
    }
    o << "<text x=\"" << left << "\" y=\"" << H - 12 << "\" fill=\"#2f6bff\">player</text>";
    o << "<text x=\"" << left + 60 << "\" y=\"" << H - 12 << "\" fill=\"#e03b3b\">opponent</text>\n";
    o << "</svg>\n";
    return o.str();
}

bool WriteReportSvg(const std::string& file, const MatchTimeline& timeline) {
    std::ofstream out(file, std::ios::trunc);
    out << RenderReportSvg(timeline);
    // A failed open also ends up here, because writing to an unopened stream leaves it failed.
    if (out) return true;
    std::fprintf(stderr, "stonewood sim: %s: cannot write the report\n", file.c_str());
    return false;
}
