/*
 * Measures frames on a steady clock; BeginFrame must precede each EndFrame, which stores the
 * microseconds between them. Summary sorts a copy for its percentiles.
 */
#include "app/sim/FrameBench.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Percentile.h"

void FrameBench::EndFrame() { m_frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - m_frameStart).count()); }

std::string FrameBench::Summary(double gameSeconds) const {
    if (m_frameUs.empty()) return "";
    // Counted from construction, so time between frames is included: 60 game seconds in 2 wall
    // seconds give 30x.
    double wall = std::chrono::duration<double>(Clock::now() - m_started).count();
    auto v = m_frameUs;
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) { return PercentileOfSorted(v, p); };
    char buf[256];
    std::snprintf(buf, sizeof buf, "bench: real-time factor %.0fx; frame time us p50 %.1f  p90 %.1f  p99 %.1f  max %.1f",
                  gameSeconds / std::max(wall, 1e-9), pct(0.5), pct(0.9), pct(0.99), v.back());
    return buf;
}
