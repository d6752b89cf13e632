/*
 * Runs Percentile on the samples as listed and PercentileOfSorted on a sorted copy, holding both
 * to one table of expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Percentile.h"

namespace percentile_test {
namespace {

TEST(Percentile, PicksAMeasuredValueByRankAndStaysInsideTheSamples) {
    const std::vector<double> ten = {9, 0, 8, 1, 7, 2, 6, 3, 5, 4};
    struct Case {
        std::vector<double> samples;
        double p;
        double expected;
    };
    // The expected sample has index floor(p * (n - 1)) once p is held to 0..1: for ten samples
    // 0.99 gives 8.91, so 8. No samples give 0, and NaN gives the lowest sample.
    const Case cases[] = {
        {{}, 0.5, 0},           {{3}, 0.99, 3},        {ten, 0, 0},         {ten, 0.5, 4},  // rank 4.5 -> 4
        {ten, 0.9, 8},          {ten, 0.99, 8},        {ten, 1, 9},         {ten, 2, 9},   // clamped
        {ten, -1, 0},           {ten, std::nan(""), 0}, {{1, 2}, 0.5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Percentile(c.samples, c.p), c.expected) << "p " << c.p << " of " << c.samples.size();
        std::vector<double> sorted = c.samples;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(PercentileOfSorted(sorted, c.p), c.expected) << "p " << c.p << " of " << c.samples.size();
    }
}

}  // namespace
}  // namespace percentile_test
