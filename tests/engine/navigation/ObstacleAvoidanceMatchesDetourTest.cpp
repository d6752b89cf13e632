/*
 * Runs the same avoidance queries through two builds of Detour's sampler, the system's and the one
 * in swcrowd, and demands identical velocity bits and sample counts. A test fills in a Query, and
 * Ask turns it into either library's parameters and obstacle list, runs one sampler and hands back
 * an Answer. ExpectSame does this once with debug data and once per lane width, so the code paths
 * are also held against each other. The fixture's query objects are reused from one question to
 * the next, so each question has to start by clearing the obstacles left from the last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The system's avoidance query (global namespace) and ours (namespace swcrowd), side by side.
#include <DetourObstacleAvoidance.h>

#include "third_party/detourcrowd/Include/DetourObstacleAvoidance.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace obstacle_avoidance_test {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Circle {
    float p[3];
    float rad;
    float vel[3];
    float dvel[3];
};

struct Segment {
    float p[3];
    float q[3];
};

// The crowd's own settings unless a case changes them.
struct Settings {
    // The search is centred on velBias times the desired velocity and reaches vmax * (1 - velBias)
    // from there: with 0.4 and a vmax of 3.5 that is 2.1. At 1 it shrinks to a single point.
    float velBias = 0.4f;
    float weightDesVel = 2.0f;
    float weightCurVel = 0.75f;
    float weightSide = 0.75f;
    float weightToi = 2.5f;
    float horizTime = 2.5f;
    int gridSize = 33;
    // Each level of the adaptive search tries the centre plus divs points on each ring, so 1 + 7 *
    // 2 = 15 here, and at most 75 over the 5 levels. Candidates faster than vmax are skipped and
    // not counted.
    int divs = 7;
    int rings = 2;
    int depth = 5;
};

struct Query {
    float pos[3] = {0, 0, 0};
    float rad = 0.5f;
    float vmax = 3.5f;
    float vel[3] = {0, 0, 0};
    float dvel[3] = {0, 0, 0};
    std::vector<Circle> circles;
    std::vector<Segment> segments;
    Settings settings;
    // Chooses the sampler: the uniform grid, which uses gridSize, or the adaptive pattern, which
    // uses divs, rings and depth.
    bool grid = false;
};

struct Answer {
    float nvel[3];
    // Compared along with the velocity, because two runs can pick the same winner after trying
    // different numbers of candidates.
    int samples;
};

std::string Describe(const Answer& a) {
    char text[160];
    // Hexadecimal floats show the exact value, so two answers that differ only in the last bit
    // still print differently.
    std::snprintf(text, sizeof text, "nvel (%a, %a, %a), %d samples", a.nvel[0], a.nvel[1], a.nvel[2],
                  a.samples);
    return text;
}

// The two libraries' types share names but are unrelated, hence the template. Params appears in no
// argument and a null debug pointer gives nothing to deduce from, so callers spell out the type
// arguments.
template <class AvoidanceQuery, class Params, class DebugData>
Answer Ask(AvoidanceQuery& query, const Query& q, DebugData* debug) {
    const Settings& s = q.settings;
    Params params;
    params.velBias = s.velBias;
    params.weightDesVel = s.weightDesVel;
    params.weightCurVel = s.weightCurVel;
    params.weightSide = s.weightSide;
    params.weightToi = s.weightToi;
    params.horizTime = s.horizTime;
    // The library keeps these four counts in bytes. The largest used here, 33, fits.
    params.gridSize = static_cast<unsigned char>(s.gridSize);
    params.adaptiveDivs = static_cast<unsigned char>(s.divs);
    params.adaptiveRings = static_cast<unsigned char>(s.rings);
    params.adaptiveDepth = static_cast<unsigned char>(s.depth);

    // Without this the obstacles of the previous question would stay in the query and count
    // towards its fixed room.
    query.reset();
    for (const Circle& c : q.circles) query.addCircle(c.p, c.rad, c.vel, c.dvel);
    for (const Segment& g : q.segments) query.addSegment(g.p, g.q);
    // Zeroed first, so that the comparison never reads indeterminate bytes.
    Answer a{};
    a.samples = q.grid ? query.sampleVelocityGrid(q.pos, q.rad, q.vmax, q.vel, q.dvel, a.nvel, &params, debug)
                       : query.sampleVelocityAdaptive(q.pos, q.rad, q.vmax, q.vel, q.dvel, a.nvel, &params, debug);
    return a;
}

class ObstacleAvoidanceMatchesDetour : public ::testing::Test {
protected:
    ::dtObstacleAvoidanceQuery system;
    swcrowd::dtObstacleAvoidanceQuery ours;
    swcrowd::dtObstacleAvoidanceDebugData debug;

    void SetUp() override {
        // As many obstacles as the crowd gives the query.
        ASSERT_TRUE(system.init(6, 8));
        ASSERT_TRUE(ours.init(6, 8));
        // Room for one record per cell of the default 33 by 33 grid, 1089 in all. The largest
        // adaptive pattern in these tests, 32 divisions, 4 rings and 5 levels, needs at most (1 +
        // 32 * 4) * 5 = 645.
        ASSERT_TRUE(debug.init(33 * 33));
    }

    Answer System(const Query& q) {
        return Ask<::dtObstacleAvoidanceQuery, ::dtObstacleAvoidanceParams, ::dtObstacleAvoidanceDebugData>(
            system, q, nullptr);
    }
    Answer Ours(const Query& q, bool withDebug) {
        return Ask<swcrowd::dtObstacleAvoidanceQuery, swcrowd::dtObstacleAvoidanceParams,
                   swcrowd::dtObstacleAvoidanceDebugData>(ours, q, withDebug ? &debug : nullptr);
    }

    // Ours, with debug data (processSample one by one) and without (the lanes, wide where the
    // processor has them, and narrow), against the system's bit for bit; or, where the system's
    // answer is not defined, against our one by one.
    void ExpectSame(const Query& q, const std::string& what, bool againstSystem = true) {
        const Answer slow = Ours(q, true);
        // The system is asked only when its answer is defined. Otherwise the expected answer is
        // the slow one itself, so the check just below holds by construction and the two lane runs
        // do the testing.
        const Answer expected = againstSystem ? System(q) : slow;
        // Comparing bytes rather than using == lets a NaN match the same NaN, which the edge cases
        // rely on, and tells -0 from +0.
        EXPECT_TRUE(std::memcmp(expected.nvel, slow.nvel, sizeof slow.nvel) == 0 && expected.samples == slow.samples)
            << what << " (with debug data): expected " << Describe(expected) << ", got " << Describe(slow);
        for (bool wide : {true, false}) {
            ours.setWideLanes(wide);
            const Answer fast = Ours(q, false);
            // The message asks the query which lanes it really used, since a request for wide ones
            // may not be granted.
            EXPECT_TRUE(std::memcmp(expected.nvel, fast.nvel, sizeof fast.nvel) == 0 && expected.samples == fast.samples)
                << what << (ours.getWideLanes() ? " (wide lanes)" : " (narrow lanes)") << ": expected "
                << Describe(expected) << ", got " << Describe(fast);
        }
        // The setting outlives this call, so it is put back for later questions to the same query.
        ours.setWideLanes(true);
    }
};

// A few neighbours and walls around an agent walking along +x, some of them in its way.
Query Crowded() {
    // The edge cases build on this layout: some write the agent's position (1, 2) out as numbers,
    // and others change circles 0 to 2 or segments 0 and 1 by index. Moving the agent or
    // reordering the lists changes what those cases test.
    Query q;
    q.pos[0] = 1;
    q.pos[2] = 2;
    q.rad = 0.4f;
    q.vel[0] = 2.5f;
    q.vel[2] = 0.3f;
    q.dvel[0] = 3;
    q.dvel[2] = -0.5f;
    q.circles = {{{2.2f, 0, 2.1f}, 0.4f, {-1, 0, 0}, {-1.5f, 0, 0}},
                 {{1.5f, 0, 3.1f}, 0.5f, {0.5f, 0, -0.5f}, {0, 0, -1}},
                 {{0.2f, 0, 1.0f}, 0.3f, {0, 0, 0}, {0, 0, 0}}};
    // Two walls at z = 0.8 and z = 3.6 form a corridor 2.8 wide, crossed by a third at x = 4,
    // three units ahead of the agent.
    q.segments = {{{-2, 0, 0.8f}, {6, 0, 0.8f}}, {{4, 0, -1}, {4, 0, 5}}, {{-2, 0, 3.6f}, {6, 0, 3.6f}}};
    return q;
}

TEST_F(ObstacleAvoidanceMatchesDetour, RandomQueriesGiveTheSameVelocityBitForBit) {
    // A fixed seed, so a failing query number can be run again. The distributions may draw other
    // values under another standard library.
    std::mt19937 rng(20261225);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 4000; ++n) {
        Query q;
        q.pos[0] = uni(-30, 30);
        q.pos[1] = uni(-1, 1);
        q.pos[2] = uni(-30, 30);
        q.rad = uni(0.2f, 1.0f);
        q.vmax = pick(0, 19) == 0 ? 0.0f : uni(0.3f, 6);
        // Half a unit above vmax, so some current and desired velocities are faster than the agent
        // may go, even when vmax is 0.
        const float speed = q.vmax + 0.5f;
        for (float* v : {q.vel, q.dvel}) {
            v[0] = uni(-speed, speed);
            v[1] = uni(-0.1f, 0.1f);
            v[2] = uni(-speed, speed);
        }
        if (pick(0, 9) == 0) q.dvel[0] = q.dvel[1] = q.dvel[2] = 0;
        // Up to 6 circles, and below up to 8 segments, just fill the query. Overfilling it is left
        // to the edge cases.
        for (int i = pick(0, 6); i > 0; --i) {
            Circle c{};
            c.p[0] = q.pos[0] + uni(-3, 3);
            c.p[1] = q.pos[1] + uni(-0.5f, 0.5f);
            c.p[2] = q.pos[2] + uni(-3, 3);
            c.rad = uni(0.2f, 1.0f);
            for (float* v : {c.vel, c.dvel}) {
                v[0] = uni(-speed, speed);
                v[2] = uni(-speed, speed);
            }
            q.circles.push_back(c);
        }
        for (int i = pick(0, 8); i > 0; --i) {
            Segment g{};
            for (float* e : {g.p, g.q}) {
                e[0] = q.pos[0] + uni(-4, 4);
                e[1] = q.pos[1];
                e[2] = q.pos[2] + uni(-4, 4);
            }
            if (pick(0, 5) == 0) {
                // Through the agent's position, or within the touching distance of it.
                const float t = uni(0.1f, 0.9f), off = uni(-0.009f, 0.009f);
                // Solves pos = p * (1 - t) + q * t for p, which puts the agent at fraction t of
                // the wall, before off shifts the end. With pos 0, q 3 and t 0.25, p is -3 * 0.25
                // / 0.75 = -1, and a quarter of the way from -1 to 3 is 0. Keeping t at most 0.9
                // keeps the divisor away from 0.
                for (int k : {0, 2}) g.p[k] = q.pos[k] + (q.pos[k] - g.q[k]) * t / (1 - t) + off;
            }
            q.segments.push_back(g);
        }
        if (pick(0, 3) == 0) {
            // Odd values from 1 to 31 only, because the system's pattern is not defined for even
            // ones.
            q.settings.divs = 2 * pick(0, 15) + 1;
            q.settings.rings = pick(1, 4);
            q.settings.depth = pick(1, 5);
            q.settings.velBias = uni(0, 1);
        }
        if (pick(0, 3) == 0) {
            // Other weights, a side weight below 0 among them: then the early outs, which
            // leave the side penalty out, can turn down a candidate that would have won.
            q.settings.weightDesVel = uni(0, 4);
            q.settings.weightCurVel = uni(0, 2);
            q.settings.weightSide = uni(-3, 3);
            q.settings.weightToi = uni(0, 5);
            q.settings.horizTime = uni(0.5f, 5);
        }
        q.grid = n % 16 == 0;
        ExpectSame(q, "query " + std::to_string(n));
        // One bad query is enough to go on, and a common fault would otherwise report thousands.
        if (HasFailure()) break;
    }
}

TEST_F(ObstacleAvoidanceMatchesDetour, EdgeCasesGiveTheSameVelocityBitForBit) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and must
        // take what they need from the query.
        void (*change)(Query&);
    };
    const Case cases[] = {
        {"the crowded scene", [](Query&) {}},
        {"agent touching a wall",
         [](Query& q) { q.segments.push_back({{q.pos[0] - 3, 0, q.pos[2] + 0.005f}, {q.pos[0] + 3, 0, q.pos[2] + 0.005f}}); }},
        {"wall ending at the agent", [](Query& q) { q.segments.push_back({{q.pos[0], 0, q.pos[2]}, {q.pos[0] + 2, 0, q.pos[2] + 2}}); }},
        {"wall of no length", [](Query& q) { q.segments.push_back({{3, 0, 2}, {3, 0, 2}}); }},
        {"wall along the desired velocity", [](Query& q) { q.segments.push_back({{q.pos[0] + 1, 0, q.pos[2]}, {q.pos[0] + 4, 0, q.pos[2] - 0.5f}}); }},
        {"circle overlapping the agent", [](Query& q) { q.circles.push_back({{1.3f, 0, 2.1f}, 0.5f, {0, 0, 0}, {0, 0, 0}}); }},
        {"circles overlapping each other and the agent",
         [](Query& q) {
             q.circles.push_back({{1.4f, 0, 2.2f}, 0.5f, {1, 0, 0}, {1, 0, 0}});
             q.circles.push_back({{1.6f, 0, 1.8f}, 0.5f, {0, 0, 0.5f}, {0, 0, 0.5f}});
         }},
        {"circle at the agent's very position", [](Query& q) { q.circles.push_back({{1, 0, 2}, 0.4f, {0, 0, 0}, {0, 0, 0}}); }},
        {"circle exactly in the way",
         [](Query& q) {
             // The centres are 2 apart and the radii add up to 0.8, so at speed 2 contact comes
             // after 1.2 / 2 = 0.6 seconds, well inside the horizon of 2.5.
             q.circles = {{{3, 0, 2}, 0.4f, {0, 0, 0}, {0, 0, 0}}};
             q.segments.clear();
             q.dvel[0] = 2;
             q.dvel[2] = 0;
             q.vel[0] = 2;
             q.vel[2] = 0;
         }},
        {"circle moving with the agent", [](Query& q) { q.circles.push_back({{2, 0, 2}, 0.4f, {3, 0, -0.5f}, {3, 0, -0.5f}}); }},
        {"zero desired velocity", [](Query& q) { q.dvel[0] = q.dvel[1] = q.dvel[2] = 0; }},
        {"standing still, nothing desired", [](Query& q) { q.vel[0] = q.vel[2] = q.dvel[0] = q.dvel[2] = 0; }},
        {"no obstacles", [](Query& q) { q.circles.clear(); q.segments.clear(); }},
        {"vmax 0", [](Query& q) { q.vmax = 0; }},
        {"vmax infinite", [](Query& q) { q.vmax = kInf; }},
        {"NaN desired velocity", [](Query& q) { q.dvel[0] = kNaN; }},
        {"NaN velocity", [](Query& q) { q.vel[2] = kNaN; }},
        {"NaN position", [](Query& q) { q.pos[0] = kNaN; }},
        {"NaN radius", [](Query& q) { q.rad = kNaN; }},
        {"NaN vmax", [](Query& q) { q.vmax = kNaN; }},
        {"infinite circle position", [](Query& q) { q.circles[0].p[2] = kInf; }},
        {"NaN circle velocity", [](Query& q) { q.circles[1].vel[0] = kNaN; }},
        {"NaN circle radius", [](Query& q) { q.circles[2].rad = kNaN; }},
        {"infinite wall end", [](Query& q) { q.segments[1].q[0] = -kInf; }},
        {"NaN wall end", [](Query& q) { q.segments[0].p[2] = kNaN; }},
        {"horizon 0", [](Query& q) { q.settings.horizTime = 0; }},
        {"horizon infinite", [](Query& q) { q.settings.horizTime = kInf; }},
        {"no weights", [](Query& q) { q.settings.weightDesVel = q.settings.weightCurVel = q.settings.weightSide = q.settings.weightToi = 0; }},
        {"negative side weight", [](Query& q) { q.settings.weightSide = -4; }},
        {"negative side weight, nothing in the way",
         [](Query& q) {
             // The circles are moved over 7 units away instead of being removed, since with no
             // obstacles there would be no side penalty for the negative weight to act on.
             q.circles = {{{-6, 0, 5}, 0.4f, {-1, 0, 0.5f}, {-1, 0, 0.5f}}, {{-5, 0, -3}, 0.4f, {0, 0, 0}, {0, 0, 0}}};
             q.segments.clear();
             q.settings.weightSide = -4;
         }},
        {"infinite collision weight", [](Query& q) { q.settings.weightToi = kInf; }},
        {"NaN bias", [](Query& q) { q.settings.velBias = kNaN; }},
        {"more obstacles than room",
         [](Query& q) {
             // With the scene's own three of each, this makes 11 circles for 6 places and 13
             // segments for 8, so both libraries must also agree on which ones they keep.
             for (int i = 0; i < 8; ++i) q.circles.push_back({{1.0f + 0.3f * i, 0, 2.6f}, 0.3f, {0, 0, 0}, {0, 0, 0}});
             for (int i = 0; i < 10; ++i) q.segments.push_back({{-2, 0, 1.2f + 0.1f * i}, {5, 0, 1.5f + 0.1f * i}});
         }},
    };
    for (const Case& c : cases) {
        for (bool grid : {false, true}) {
            // Built afresh for each sampler, so one case's change never leaks into the next.
            Query q = Crowded();
            c.change(q);
            q.grid = grid;
            ExpectSame(q, std::string(c.name) + (grid ? " (grid)" : ""));
        }
    }
}

TEST_F(ObstacleAvoidanceMatchesDetour, EverySamplingPatternGivesTheSameVelocity) {
    // Detour's pattern is undefined for an even number of divisions (a slot is never written;
    // ours writes it), so those are held against our one-by-one scoring instead.
    for (float velBias : {0.0f, 0.4f, 1.0f}) {
        for (int divs = 1; divs <= 32; ++divs) {
            for (int rings = 1; rings <= 4; ++rings) {
                for (int depth = 1; depth <= 5; ++depth) {
                    Query q = Crowded();
                    q.settings.velBias = velBias;
                    q.settings.divs = divs;
                    q.settings.rings = rings;
                    q.settings.depth = depth;
                    ExpectSame(q,
                               "bias " + std::to_string(velBias) + ", divs " + std::to_string(divs) + ", rings " +
                                   std::to_string(rings) + ", depth " + std::to_string(depth),
                               divs % 2 == 1);
                }
            }
        }
    }
}

TEST_F(ObstacleAvoidanceMatchesDetour, EvenDivisionsSampleThePointOppositeTheFirst) {
    // One ring of four around the centre, pointing against the desired velocity's opposite: only
    // the ring's last point, (1, 0), lies on the current velocity, so it must win.
    Query q;
    q.vmax = 1;
    q.dvel[0] = -1;
    q.vel[0] = 1;
    q.settings.velBias = 0;
    // With no obstacles the collision and side terms are equal for all candidates, so only the
    // distance to the current velocity (1, 0) decides: 0 for the last point, 1 for the centre,
    // about 1.41 for the two at the sides and 2 for the first.
    q.settings.weightDesVel = 0;
    q.settings.weightCurVel = 1;
    q.settings.divs = 4;
    q.settings.rings = 1;
    q.settings.depth = 1;
    for (bool withDebug : {false, true}) {
        const Answer a = Ours(q, withDebug);
        // The centre plus 4 points on one ring at one level. The ring's radius equals vmax, so
        // none is skipped as too fast.
        EXPECT_EQ(a.samples, 5);
        // Near rather than equal, because the ring's points come from rotations that round.
        EXPECT_NEAR(a.nvel[0], 1.0f, 1e-5f) << Describe(a);
        EXPECT_NEAR(a.nvel[2], 0.0f, 1e-5f) << Describe(a);
    }
}

}  // namespace

}  // namespace obstacle_avoidance_test
