#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
    uint64_t seed = 1;
    bool autopilot = false;
};

std::string RenderReportSvg(const MatchTimeline& timeline);
// Writes the picture to `file`; false (with a line on stderr) when it cannot.
bool WriteReportSvg(const std::string& file, const MatchTimeline& timeline);

// Text for SVG and XML: & < > " escaped.
std::string SvgEscape(const std::string& s);
