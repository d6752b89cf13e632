#pragma once

// Picks a velocity that keeps an agent clear of its neighbours, close to the one it wants.
//
// A fixed fan of candidate velocities around the desired one (turned by up to 180 degrees each
// way, at full, two-thirds and one-third of the speed) is scored against
// every neighbour at once: the candidates sit in arrays that the compiler walks in SIMD lanes,
// with no branch inside the loop. A candidate's score adds how far it is from the desired
// velocity and from the current one to how soon it would touch a neighbour: for a neighbour
// that walks too, each side is taken to turn by half (the relative velocity is twice the
// candidate minus both current velocities), a standing neighbour is given no part of it. A
// candidate that would touch nobody within the horizon costs nothing for time.
class LocalAvoidance {
public:
    struct Neighbour {
        float px, pz;  // position relative to the agent
        float vx, vz;  // velocity
        float radius;
        bool walking;
    };

    static constexpr int kDirections = 15;
    static constexpr int kSpeeds = 3;
    static constexpr int kCandidates = kDirections * kSpeeds;
    static constexpr int kLanes = (kCandidates + 7) / 8 * 8;         // padded to whole vectors
    static constexpr float kHorizon = 2.0f;                           // seconds looked ahead

    LocalAvoidance();

    // The chosen velocity (x, z) for an agent of `radius` and top `speed` that wants (dvx, dvz)
    // and moves at (vx, vz).
    void Choose(float dvx, float dvz, float vx, float vz, float radius, float speed, const Neighbour* neighbours,
                int count, float& outX, float& outZ);

private:
    // Unit directions of the fan, as (cos, sin) of the turn from the desired direction, and the
    // speed of each candidate as a share of the desired speed.
    alignas(32) float m_cos[kLanes];
    alignas(32) float m_sin[kLanes];
    alignas(32) float m_share[kLanes];
    // Working arrays for one choice.
    alignas(32) float m_cx[kLanes];
    alignas(32) float m_cz[kLanes];
    alignas(32) float m_soonest[kLanes];
};
