#pragma once
#include <chrono>
#include <string>
#include <vector>

// The wall-clock cost of a headless run: the real-time factor and the frame-time percentiles.
class FrameBench {
public:
    void BeginFrame() { m_frameStart = Clock::now(); }
    void EndFrame();
    // "bench: real-time factor ...", or "" when no frame was timed.
    std::string Summary(double gameSeconds) const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_started = Clock::now(), m_frameStart;
    std::vector<double> m_frameUs;
};
