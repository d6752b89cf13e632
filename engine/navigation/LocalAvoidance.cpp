#include "engine/navigation/LocalAvoidance.h"

#include <algorithm>
#include <cmath>

namespace {
// Weights of the score's parts (in shares of the speed, and of the horizon for time).
constexpr float kWeightDesired = 2.0f;
constexpr float kWeightCurrent = 0.75f;
constexpr float kWeightTime = 2.5f;
// Moving deeper into a neighbour it already overlaps costs a candidate this much.
constexpr float kWeightDeeper = 4.0f;
// Room kept between two agents, beyond their radii, as a share of the agent's radius.
constexpr float kMargin = 0.1f;
}  // namespace

LocalAvoidance::LocalAvoidance() {
    // Directions: straight on, then out to both sides, closer together near the desired one:
    // 0, 15, -15, 35, -35, 60, -60, 90, -90, 120, -120, 150, -150, 180 and 7 degrees. Their
    // cosines and sines are written out (each the nearest float to the exact value for the
    // float angle) rather than computed: the compiler folds std::cos/std::sin of constants
    // exactly while the C library's sinf may be an ulp off, so a computed table made the
    // motion depend on the optimisation level.
    const float cosines[kDirections] = {1, 0.965925813f, 0.965925813f, 0.819151998f, 0.819151998f,
                                        0.49999997f, 0.49999997f, -4.37113883e-08f, -4.37113883e-08f,
                                        -0.50000006f, -0.50000006f, -0.866025507f, -0.866025507f,
                                        -1, 0.992546141f};
    const float sines[kDirections] = {0, 0.258819044f, -0.258819044f, 0.57357651f, -0.57357651f,
                                      0.866025448f, -0.866025448f, 1, -1, 0.866025388f,
                                      -0.866025388f, 0.499999821f, -0.499999821f, -8.74227766e-08f,
                                      0.121869348f};
    const float shares[kSpeeds] = {1.0f, 0.66f, 0.33f};
    int k = 0;
    for (int s = 0; s < kSpeeds; ++s)
        for (int d = 0; d < kDirections; ++d, ++k) {
            m_cos[k] = cosines[d];
            m_sin[k] = sines[d];
            m_share[k] = shares[s];
        }
    // The padding: copies of the first. Standing still is no candidate: an agent blocked
    // ahead would find it cheaper than any way round, and stand there for good.
    for (; k < kLanes; ++k) {
        m_cos[k] = 1;
        m_sin[k] = 0;
        m_share[k] = 1;
    }
}

// Where the processor has AVX2 the lanes are eight wide instead of four (one copy of the
// function for each, chosen when the program loads).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void LocalAvoidance::Choose(float dvx, float dvz, float vx, float vz, float radius, float speed,
                            const Neighbour* neighbours, int count, float& outX, float& outZ) {
    const float desiredSpeed = std::sqrt(dvx * dvx + dvz * dvz);
    if (desiredSpeed < 1e-4f || count == 0) {
        outX = dvx;
        outZ = dvz;
        return;
    }
    // The desired velocity itself, when it touches nobody within the horizon, scores best of
    // all (every other candidate is further from it than it is from the current velocity):
    // nothing to sample.
    bool clear = true;
    for (int n = 0; n < count && clear; ++n) {
        const Neighbour& o = neighbours[n];
        const float r = radius + o.radius + kMargin * radius;
        const float c = o.px * o.px + o.pz * o.pz - r * r;
        const float rx = o.walking ? 2 * dvx - vx - o.vx : dvx - o.vx;
        const float rz = o.walking ? 2 * dvz - vz - o.vz : dvz - o.vz;
        const float a = rx * rx + rz * rz, b = rx * o.px + rz * o.pz;
        if (b <= 0) continue;  // moving apart
        if (c < 0) clear = false;  // deeper into an overlap
        const float disc = b * b - a * c;
        if (disc > 0 && (b - std::sqrt(disc)) < kHorizon * a) clear = false;
    }
    if (clear) {
        outX = dvx;
        outZ = dvz;
        return;
    }
    const float ux = dvx / desiredSpeed, uz = dvz / desiredSpeed;
    const float inv = 1.0f / std::max(speed, 1e-3f);
    for (int k = 0; k < kLanes; ++k) {
        const float s = desiredSpeed * m_share[k];
        m_cx[k] = (ux * m_cos[k] - uz * m_sin[k]) * s;
        m_cz[k] = (ux * m_sin[k] + uz * m_cos[k]) * s;
        m_soonest[k] = kHorizon;
    }
    float deeper[kLanes] = {};
    for (int n = 0; n < count; ++n) {
        const Neighbour& o = neighbours[n];
        const float r = radius + o.radius + kMargin * radius;
        const float c = o.px * o.px + o.pz * o.pz - r * r;
        // A walking neighbour turns by half; a standing one does not move.
        const float self = o.walking ? 2.0f : 1.0f;
        const float baseX = o.walking ? -vx - o.vx : -o.vx;
        const float baseZ = o.walking ? -vz - o.vz : -o.vz;
        if (c < 0) {
            // Already overlapping: what counts is how fast a candidate goes deeper.
            const float invDist = 1.0f / (std::sqrt(o.px * o.px + o.pz * o.pz) + 1e-6f);
            for (int k = 0; k < kLanes; ++k) {
                const float rx = self * m_cx[k] + baseX, rz = self * m_cz[k] + baseZ;
                const float b = rx * o.px + rz * o.pz;
                deeper[k] += std::max(b, 0.0f) * invDist / (std::sqrt(rx * rx + rz * rz) + 1e-6f);
            }
            continue;
        }
        for (int k = 0; k < kLanes; ++k) {
            const float rx = self * m_cx[k] + baseX, rz = self * m_cz[k] + baseZ;
            const float a = rx * rx + rz * rz;
            const float b = rx * o.px + rz * o.pz;  // closing speed times distance
            const float disc = b * b - a * c;
            // First touch, where the relative path meets the circle of both radii.
            const float t = (b - std::sqrt(std::max(disc, 0.0f))) / std::max(a, 1e-6f);
            const float touch = b > 0 && disc > 0 ? std::max(t, 0.0f) : kHorizon;
            m_soonest[k] = std::min(m_soonest[k], touch);
        }
    }
    float score[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        const float ddx = m_cx[k] - dvx, ddz = m_cz[k] - dvz;
        const float cdx = m_cx[k] - vx, cdz = m_cz[k] - vz;
        score[k] = kWeightDesired * std::sqrt(ddx * ddx + ddz * ddz) * inv +
                   kWeightCurrent * std::sqrt(cdx * cdx + cdz * cdz) * inv +
                   kWeightTime * (1.0f - m_soonest[k] / kHorizon) + kWeightDeeper * deeper[k];
    }
    int best = 0;
    for (int k = 1; k < kLanes; ++k)
        if (score[k] < score[best]) best = k;
    outX = m_cx[best];
    outZ = m_cz[best];
}
