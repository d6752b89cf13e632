/*
 * Draws a recorded MatchTimeline as a standalone SVG picture and writes it to a file.
 * RenderReportSvg turns game time and bar values into pixels with two small functions, then emits
 * the elements from back to front: grid, curves, marks with labels, the task band and its legend.
 * RoundTickStep picks the time axis, LabelRows keeps the labels apart, and SvgEscape treats names
 * and texts before they enter the markup. The LevelTitle pair looks up a level's name, in a live
 * world or in a scene document.
 */
#include "app/sim/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Format.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"

namespace {

const char* kTaskColours[] = {"#8dd3c7", "#fdb462", "#bebada", "#fb8072", "#80b1d3",
                              "#b3de69", "#fccde5", "#d9d9d9", "#bc80bd", "#ccebc5"};

}  // namespace

std::string SvgEscape(const std::string& s) {
    std::string out;
    // Each input character is looked at once, so the ampersands of the inserted entities are not
    // escaped again.
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

double RoundTickStep(double range, int most) {
    // Written as a negated test so that NaN also ends here; the step is then 1, which keeps a
    // caller's tick loop moving.
    if (!(range > 0) || most < 1) return 1;
    // For a range of 180 and at most 10 steps, 18 per step gives a power of 10. A step of 10 would
    // need 18 steps, a step of 20 needs 9, so the result is 20.
    double power = std::pow(10.0, std::floor(std::log10(range / most)));
    // The small allowance accepts an exact fit that rounding has pushed just over the limit.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (range / (m * power) <= most + 1e-9) return m * power;
    return 10 * power;
}

std::vector<int> LabelRows(const std::vector<std::pair<double, double>>& spans, int rows, double gap) {
    // A negative row count is taken as zero, and then every label gets -1.
    std::vector<std::vector<std::pair<double, double>>> taken(static_cast<size_t>(std::max(0, rows)));
    std::vector<int> out;
    // Labels are placed in the order given and never moved later. With a gap of 4, the spans 0-50,
    // 40-90 and 60-100 get rows 0, 1 and 0: the third starts beyond 54, so it fits behind the
    // first.
    for (const auto& [from, to] : spans) {
        int row = -1;
        for (size_t r = 0; r < taken.size() && row < 0; ++r) {
            bool clear = true;
            for (const auto& [a, b] : taken[r]) clear = clear && (to + gap <= a || from >= b + gap);
            if (clear) row = static_cast<int>(r);
        }
        // A label without a row reserves no space, but still gets its entry in the result, so the
        // result's indices match those of `spans`.
        if (row >= 0) taken[static_cast<size_t>(row)].push_back({from, to});
        out.push_back(row);
    }
    return out;
}

std::string LevelTitle(World& world) {
    // A missing banner, or one without a Text component, gives an empty title.
    GameObject* banner = world.FindById("script.banner");
    Text* text = banner ? banner->GetComponent<Text>() : nullptr;
    return text ? text->text : "";
}

std::string LevelTitle(const Json& scene) {
    // The document may have any shape, so each level is checked before it is entered, and an
    // unexpected shape gives an empty title.
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) return "";
    for (const Json& o : scene["objects"]) {
        // The default is a Json value rather than a string, so an id of another type simply
        // compares unequal.
        if (!o.is_object() || o.value("id", Json()) != "script.banner" || !o.contains("components")) continue;
        for (const Json& c : o["components"])
            if (c.is_object() && c.value("type", Json()) == "Text" && c.contains("text") && c["text"].is_string())
                return c["text"].get<std::string>();
    }
    return "";
}

std::string RenderReportSvg(const MatchTimeline& tl) {
    const double W = 960, H = 500, left = 70, right = 20, top = 50, bottom = 150;
    const double plotBottom = H - bottom;
    // At least one second, so that X never divides by zero for an empty timeline or one whose last
    // sample is at 0.
    double tEnd = tl.samples.empty() ? 1 : std::max(1.0, tl.samples.back().t);
    // The plot is 870 pixels wide: with tEnd 60, a time of 30 lands at 70 + 435 = 505.
    auto X = [&](double t) { return left + (W - left - right) * t / tEnd; };
    // SVG's y axis points down, hence the 1 - v / 100: 100% is at y 50, 50% at 200 and 0% at 350.
    auto Y = [&](double v) { return top + (plotBottom - top) * (1 - v / 100.0); };
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#fbfaf6\"/>\n";
    o << "<text x=\"" << left << "\" y=\"28\" font-size=\"18\">" << SvgEscape(tl.title.empty() ? "Level " + tl.scene : tl.title + " (" + tl.scene + ")")
      << ", seed " << tl.seed << ", " << (tl.autopilot ? "autopilot" : "idle player") << ": " << SvgEscape(tl.outcome) << "</text>\n";
    for (int v = 0; v <= 100; v += 25) {
        o << "<line x1=\"" << left << "\" x2=\"" << W - right << "\" y1=\"" << Y(v) << "\" y2=\"" << Y(v) << "\" stroke=\"#ddd\"/>";
        o << "<text x=\"" << left - 8 << "\" y=\"" << Y(v) + 4 << "\" text-anchor=\"end\">" << v << "</text>\n";
    }
    o << "<text transform=\"translate(18," << (top + plotBottom) / 2 << ") rotate(-90)\" text-anchor=\"middle\">progress bar (%)</text>\n";
    // Round times, at most ten steps.
    const double step = RoundTickStep(tEnd, 10);
    // The allowance keeps the last tick when repeated additions of the step end slightly above
    // tEnd.
    for (double t = 0; t <= tEnd + 1e-9; t += step) {
        o << "<line x1=\"" << X(t) << "\" x2=\"" << X(t) << "\" y1=\"" << plotBottom << "\" y2=\"" << plotBottom + 4 << "\" stroke=\"#999\"/>";
        o << "<text x=\"" << X(t) << "\" y=\"" << plotBottom + 18 << "\" text-anchor=\"middle\">" << FormatNumber(t) << " s</text>\n";
    }
    o << "<text x=\"" << (left + W - right) / 2 << "\" y=\"" << plotBottom + 36 << "\" text-anchor=\"middle\">game time (s)</text>\n";
    auto line = [&](bool player, const char* colour) {
        o << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2.5\" points=\"";
        for (auto& s : tl.samples) o << X(s.t) << "," << Y(player ? s.player : s.enemy) << " ";
        o << "\"/>\n";
    };
    line(true, "#2f6bff");
    line(false, "#e03b3b");
    // Each mark's label in the first row where it overlaps no other; a label that would run
    // off the right edge goes to the left of its line (about 5.6 pixels a character at this size).
    const double rowHeight = 13;
    // The plot is 300 pixels high, which leaves room for 22 rows of 13 pixels.
    const int rows = static_cast<int>((plotBottom - top - 4) / rowHeight);
    std::vector<std::pair<double, double>> spans;
    for (auto& m : tl.marks) {
        // The width is an estimate from the byte count. A mark at x 900 with 10 characters would
        // reach 959, past the limit of 940, so its label takes 841 to 897 on the left instead.
        double x = X(m.t), width = 5.6 * static_cast<double>(m.text.size());
        bool late = x + 3 + width > W - right;
        spans.push_back(late ? std::pair{x - 3 - width, x - 3} : std::pair{x + 3, x + 3 + width});
    }
    const std::vector<int> labelRow = LabelRows(spans, rows, 4);
    size_t unlabelled = 0;
    for (size_t i = 0; i < tl.marks.size(); ++i) {
        const auto& m = tl.marks[i];
        const char* c = m.side == 0 ? "#2f6bff" : (m.side == 1 ? "#e03b3b" : "#333");
        double x = X(m.t);
        o << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << top << "\" y2=\"" << plotBottom << "\" stroke=\"" << c
          << "\" stroke-dasharray=\"3,3\" stroke-opacity=\"0.6\"><title>" << SvgEscape(m.text) << "</title></line>";
        // The mark's line is already drawn, with its text as a tooltip, so just the visible label
        // is dropped and counted.
        if (labelRow[i] < 0) {
            ++unlabelled;
            continue;
        }
        // A span that ends before the line was placed on its left; this repeats the choice made
        // above without computing it again.
        bool late = spans[i].second < x;
        o << "<text x=\"" << (late ? x - 3 : x + 3) << "\" y=\"" << top + 12 + rowHeight * labelRow[i] << "\" fill=\"" << c
          << "\" font-size=\"10\"" << (late ? " text-anchor=\"end\"" : "") << ">" << SvgEscape(m.text) << "</text>\n";
    }
    if (unlabelled)
        o << "<text x=\"" << W - right << "\" y=\"" << plotBottom + 36 << "\" text-anchor=\"end\" font-size=\"10\">" << unlabelled
          << " more marks without room for a label (their lines name them)</text>\n";

    // The AI's task over time: one band, a colour per task, with its legend below.
    const double bandTop = plotBottom + 50, bandHeight = 16;
    std::map<std::string, const char*> colours;
    auto colourOf = [&](const std::string& task) {
        auto it = colours.find(task);
        if (it != colours.end()) return it->second;
        // The index is the number of tasks met so far, "-" included, so colours follow the order
        // of first appearance and start over at the eleventh entry.
        const char* c = task == "-" ? "#f0f0f0" : kTaskColours[(colours.size()) % std::size(kTaskColours)];
        colours[task] = c;
        return c;
    };
    o << "<text x=\"" << left - 8 << "\" y=\"" << bandTop + 12 << "\" text-anchor=\"end\">AI task</text>\n";
    // Neighbouring samples with the same task become one rectangle that lasts until the next
    // task's first sample; the last one lasts until tEnd. Samples at 0, 1, 2 and 3 with tasks A,
    // A, B, B give A from 0 to 2 and B from 2 to 3.
    for (size_t i = 0; i < tl.samples.size();) {
        size_t j = i + 1;
        while (j < tl.samples.size() && tl.samples[j].task == tl.samples[i].task) ++j;
        double x0 = X(tl.samples[i].t), x1 = j < tl.samples.size() ? X(tl.samples[j].t) : X(tEnd);
        // The minimum width keeps a task visible that was first seen in the very last sample,
        // where x0 equals x1.
        o << "<rect x=\"" << x0 << "\" y=\"" << bandTop << "\" width=\"" << std::max(0.5, x1 - x0) << "\" height=\"" << bandHeight
          << "\" fill=\"" << colourOf(tl.samples[i].task) << "\"><title>" << SvgEscape(tl.samples[i].task) << "</title></rect>\n";
        i = j;
    }
    double lx = left, ly = bandTop + bandHeight + 20;
    // The band must be drawn before this, since colourOf fills the map as it goes. The map is
    // sorted, so the legend runs by task name and not by time.
    for (auto& [task, colour] : colours) {
        // An entry starts at x 800 at the latest, which leaves it 160 pixels up to the picture's
        // edge.
        if (lx > W - 160) {
            lx = left;
            ly += 16;
        }
        o << "<rect x=\"" << lx << "\" y=\"" << ly - 10 << "\" width=\"12\" height=\"12\" fill=\"" << colour << "\"/>";
        o << "<text x=\"" << lx + 16 << "\" y=\"" << ly << "\">" << SvgEscape(task == "-" ? "no task" : task) << "</text>\n";
        lx += 30 + 7.0 * static_cast<double>(task.size()) + 16;
    }
    o << "<text x=\"" << W - right - 140 << "\" y=\"" << 28 << "\" fill=\"#2f6bff\">player</text>";
    o << "<text x=\"" << W - right - 80 << "\" y=\"" << 28 << "\" fill=\"#e03b3b\">opponent</text>\n";
    o << "</svg>\n";
    return o.str();
}

bool WriteReportSvg(const std::string& file, const MatchTimeline& timeline) {
    std::ofstream out(file, std::ios::trunc);
    // If the file did not open, the stream is already in a failed state and this writes nothing,
    // so the one test after closing covers opening, writing and closing.
    out << RenderReportSvg(timeline);
    out.close();  // a full disk shows only here
    if (out) return true;
    std::fprintf(stderr, "stonewood: %s: cannot write the report\n", file.c_str());
    return false;
}
