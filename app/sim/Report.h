#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"

// Both progress bars over a match, with its key moments and the AI's task, drawn as an SVG
// picture.
struct MatchTimeline {
    struct Sample {
        double t;
        float player, enemy;
        std::string task;  // the AI's task at that time, "-" for none
    };
    struct Mark {
        double t;
        std::string text;
        int side;  // 0 the player's, 1 the opponent's, -1 neither
    };
    std::vector<Sample> samples;
    std::vector<Mark> marks;
    std::string outcome = "undecided";
    std::string scene;
    std::string title;  // the level's own name ("Green Valley"), when it has one
    uint64_t seed = 1;
    bool autopilot = false;
};

std::string RenderReportSvg(const MatchTimeline& timeline);

// The step between round axis ticks (1, 2 or 5 times a power of ten) that gives at most `most`
// steps over `range`.
double RoundTickStep(double range, int most);

// Label rows for marks along an axis: each label (its left and right end) goes to the first row
// where it stays clear of the labels already there, by `gap`. Returns each label's row, or -1
// when all `rows` are taken at its place.
std::vector<int> LabelRows(const std::vector<std::pair<double, double>>& spans, int rows, double gap);

// The level's own name as its start banner shows it: the text of the object "script.banner".
class World;
std::string LevelTitle(World& world);
// The same from a scene file's document; "" when it has none.
std::string LevelTitle(const Json& scene);
// Writes the picture to `file`; false (with a line on stderr) when it cannot.
bool WriteReportSvg(const std::string& file, const MatchTimeline& timeline);

// Text for SVG and XML: & < > " escaped.
std::string SvgEscape(const std::string& s);
