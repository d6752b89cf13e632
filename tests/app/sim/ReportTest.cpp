#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/sim/Report.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace report_test {

TEST(Report, AxisTicksAreRound) {
    const std::pair<double, double> cases[] = {{111, 20}, {90, 10}, {440, 50}, {529, 100}, {37, 5}, {1, 0.1}, {1000, 100}, {9.5, 1}};
    for (auto [range, step] : cases) EXPECT_DOUBLE_EQ(RoundTickStep(range, 10), step) << range;
}

TEST(Report, LabelsGoToTheFirstRowWhereTheyOverlapNone) {
    // (from, to) of each label in turn, and the row each gets among three.
    const std::vector<std::pair<double, double>> spans = {{0, 100}, {50, 150}, {104, 200}, {60, 90}, {70, 80}, {300, 310}};
    EXPECT_EQ(LabelRows(spans, 3, 4), (std::vector<int>{0, 1, 0, 2, -1, 0}));
}

// A busy match: every label drawn stays clear of the others, the time axis counts in round
// steps, and the title names the level by its own name.
TEST(Report, ABusyTimelineKeepsItsLabelsApart) {
    MatchTimeline tl;
    tl.scene = "003";
    tl.title = "Stony Pass";
    for (int i = 0; i <= 111; ++i) tl.samples.push_back({static_cast<double>(i), 0, 0, "-"});
    for (int i = 0; i < 120; ++i) tl.marks.push_back({2.0 + i * 0.9, "player's Town Hall stage " + std::to_string(i), i % 2});
    const std::string svg = RenderReportSvg(tl);
    EXPECT_NE(svg.find("Stony Pass (003), seed 1"), std::string::npos);
    std::vector<std::string> ticks;
    std::regex tick(R"(>(\d+) s</text>)");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator(); ++it) ticks.push_back((*it)[1]);
    EXPECT_EQ(ticks, (std::vector<std::string>{"0", "20", "40", "60", "80", "100"}));
    struct Box {
        double x0, x1, y;
    };
    std::vector<Box> labels;
    std::regex label(R"re(<text x="([\d.]+)" y="([\d.]+)" fill="[^"]+" font-size="10"( text-anchor="end")?>([^<]*)</text>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it) {
        double x = std::stod((*it)[1]), w = 5.6 * static_cast<double>((*it)[4].length());
        labels.push_back((*it)[3].matched ? Box{x - w, x, std::stod((*it)[2])} : Box{x, x + w, std::stod((*it)[2])});
    }
    ASSERT_GT(labels.size(), 10u);
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].y == labels[j].y && labels[i].x0 < labels[j].x1 && labels[j].x0 < labels[i].x1)
                << "labels " << i << " and " << j << " overlap";
    EXPECT_NE(svg.find("more marks without room for a label"), std::string::npos);
}

}  // namespace report_test
