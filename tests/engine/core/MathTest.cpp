/*
 * Checks the engine's vector, quaternion, rounding, formatting, hashing and random helpers against
 * results worked out by hand. The tests keep no state between them, so they can run in any order.
 * Two comparison helpers set how strict a check is: ExpectNear allows a small absolute error in
 * computed directions, while Same demands equal floats where an interpolation must return its end
 * unchanged. The random tests use fixed seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Hash.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace math_test {

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, YawConventions) {
    ExpectNear(Quaternion::Euler(0, 0, 0) * Vector3::forward(), {0, 0, 1});
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
    ExpectNear(Quaternion::Euler(0, -90, 0) * Vector3::forward(), {-1, 0, 0});
    // Pitch 90 about X turns forward down (left-handed, Y up).
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
}

TEST(Math, EulerOrderIsZThenXThenY) {
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // A product of rotations acts from right to left on a vector, so this applies 50 degrees about
    // Z first, then 30 about X, then 40 about Y. Swapping two factors gives a different rotation.
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(q == manual);
    Vector3 e = q.eulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 40, 1e-3);
    EXPECT_NEAR(e.z, 50, 1e-3);
}

// The joystick heading: yaw = offset + atan2(v, h) * (-180 / pi).
TEST(Math, JoystickHeadingWithYawOffset90) {
    auto heading = [](float h, float v) {
        // Stick right gives atan2(0, 1) = 0, so yaw is 90 and the result faces +X. Stick up gives
        // 90 degrees, so yaw is 90 - 90 = 0, which is +Z. Stick down gives -90, so yaw is 180.
        float yaw = 90.0f + std::atan2(v, h) * (-180.0f / Mathf::PI);
        return Quaternion::Euler(0, yaw, 0) * Vector3::forward();
    };
    ExpectNear(heading(0, 1), {0, 0, 1});   // stick up faces +Z
    ExpectNear(heading(1, 0), {1, 0, 0});   // stick right faces +X
    ExpectNear(heading(-1, 0), {-1, 0, 0});
    ExpectNear(heading(0, -1), {0, 0, -1});
}

TEST(Math, LookRotationAndSlerp) {
    Quaternion q = Quaternion::LookRotation({1, 0, 0});
    ExpectNear(q * Vector3::forward(), {1, 0, 0});
    ExpectNear(q * Vector3::up(), {0, 1, 0});
    // A zero vector has no direction to look in, so the result must be the identity rotation and
    // not NaN components.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()) == Quaternion::identity());
    Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    ExpectNear(half * Vector3::forward(), Quaternion::Euler(0, 45, 0) * Vector3::forward());
    EXPECT_TRUE(Quaternion(0, 0, 0, 0).sanitized() == Quaternion::identity());
}

TEST(Math, VectorSlerpTurnsDirectionAndLerpsLength) {
    // The lengths 2 and 4 average to 3 while the direction turns 45 degrees. A plain Lerp would
    // give (2, 0, 1), whose length is only about 2.24.
    Vector3 r = Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 0.5f);
    EXPECT_NEAR(r.magnitude(), 3.0f, 1e-4);
    ExpectNear(r.normalized(), Vector3(1, 0, 1).normalized());
    ExpectNear(Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 1.0f), {4, 0, 0});
    ExpectNear(Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 0.0f), {0, 0, 2});
}

// Exact comparison on purpose: Vector3's own == accepts small differences, as the 3.000001f check
// further down shows, and would hide an end that is off by a rounding error.
bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(Math, VectorSlerpIsExactAtItsEndsAndConvergesWhenTheyNearlyCoincide) {
    struct Case {
        const char* name;
        Vector3 a, b;
    };
    const Case cases[] = {
        {"apart", {0, 10, -10}, {6, 0, 8}},
        {"nearly equal", {6.004f, 0.002f, 8.003f}, {6, 0, 8}},
        {"equal directions, other lengths", {0, 0, 2}, {0, 0, 5}},
        {"opposite", {0, 0, 2}, {0, 0, -4}},
        {"nearly opposite", {1e-4f, 0, 2}, {0, 0, -4}},
        {"from the origin", {0, 0, 0}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Same(Vector3::Slerp(c.a, c.b, 0), c.a)) << c.name;
        EXPECT_TRUE(Same(Vector3::Slerp(c.a, c.b, 1), c.b)) << c.name;
        EXPECT_TRUE(Same(Vector3::Slerp(c.a, c.b, 7), c.b)) << c.name;  // clamped
        Vector3 mid = Vector3::Slerp(c.a, c.b, 0.5f);
        EXPECT_NEAR(mid.magnitude(), (c.a.magnitude() + c.b.magnitude()) / 2, 1e-4) << c.name;
        // A start at the origin has no direction, so no angle can be measured from it; the length
        // and end checks still apply to that case.
        if (c.a.magnitude() > 0) {
            // Half the angle from each end, in the plane of the two (any plane when opposite).
            EXPECT_NEAR(Vector3::Angle(c.a, mid), Vector3::Angle(c.a, c.b) / 2, 0.05) << c.name;
            EXPECT_NEAR(Vector3::Angle(mid, c.b), Vector3::Angle(c.a, c.b) / 2, 0.05) << c.name;
        }
        // Following with a fixed fraction closes in on the target instead of stalling.
        Vector3 p = c.a;
        // Each step leaves 0.9 of the way, and 0.9 to the power 400 is about 5e-19, so any
        // distance still left comes from rounding or from steps that stopped moving.
        for (int i = 0; i < 400; ++i) p = Vector3::Slerp(p, c.b, 0.1f);
        EXPECT_LT(Vector3::Distance(p, c.b), 1e-5f) << c.name;
    }
}

TEST(Math, InterpolationsLandExactlyOnTheirEnds) {
    const float a = 0.1f, b = 0.7f;
    EXPECT_EQ(Mathf::Lerp(a, b, 1), b);
    EXPECT_EQ(Mathf::Lerp(a, b, 0), a);
    const Vector3 va{0.1f, -3.3f, 7.7f}, vb{1e-3f, 12.9f, -0.3f};
    EXPECT_TRUE(Same(Vector3::Lerp(va, vb, 1), vb));
    EXPECT_TRUE(Same(Vector3::LerpUnclamped(va, vb, 1), vb));
    EXPECT_TRUE(Same(Vector3::Lerp(va, vb, 0), va));
    // Quaternions: the given rotations come back at 0 and 1, also when b lies in the other
    // hemisphere (the interpolation runs along the shorter way in between).
    const Quaternion qa = Quaternion::Euler(10, 20, 30);
    // The last rotation is qa with all signs flipped: the same orientation in other numbers.
    // Components are compared one by one below because the caller must get back the signs it
    // passed in.
    for (Quaternion qb : {Quaternion::Euler(11, 21, 29), Quaternion::Euler(0, 200, 0),
                          Quaternion(-qa.x, -qa.y, -qa.z, -qa.w)}) {
        Quaternion end = Quaternion::Slerp(qa, qb, 1), start = Quaternion::Slerp(qa, qb, 0);
        EXPECT_TRUE(end.x == qb.x && end.y == qb.y && end.z == qb.z && end.w == qb.w);
        EXPECT_TRUE(start.x == qa.x && start.y == qa.y && start.z == qa.z && start.w == qa.w);
        // 720 degrees exceeds the angle between any two rotations, so the turn must stop at qb
        // without overshooting.
        EXPECT_TRUE(Quaternion::RotateTowards(qa, qb, 720) == qb);
    }
}

TEST(Math, MoveTowardsLerpDistanceEquality) {
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // The target is 1 away and the step is 3, so the move ends on the target, not at x = 3.
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    ExpectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2), {10, 0, 0});
    EXPECT_FLOAT_EQ(Vector3::Distance({0, 0, 0}, {3, 4, 0}), 5);
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.001f));
}

TEST(Math, RoundingHalvesToEven) {
    struct Case { float in; int out; } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
    for (auto c : cases) EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
}

TEST(Math, NumberFormat) {
    // 0.1f widened to double is about 0.100000001, yet must print as 0.1, and negative zero must
    // lose its sign.
    struct Case { double in; const char* out; } cases[] = {
        {3, "3"}, {0.5, "0.5"}, {100, "100"}, {1.0 / 3, "0.3333333"}, {1234567, "1234567"},
        {-2.25, "-2.25"}, {0.1f, "0.1"}, {-0.0, "0"}};
    for (auto c : cases) EXPECT_EQ(FormatNumber(c.in), c.out) << c.in;
    EXPECT_EQ(FormatPattern("Hold your base for {0} seconds", "15"), "Hold your base for 15 seconds");
}

TEST(Math, PatternReplacesEveryPlaceholderOnce) {
    // Inserted text is not scanned again, so the argument {0} stays as it is. Doubled braces are
    // no escape: in {{0}} only the inner placeholder is replaced, which leaves {7}.
    struct Case { const char* pattern; const char* arg; const char* out; } cases[] = {
        {"{0}", "7", "7"},          {"no place", "7", "no place"}, {"{0} and {0}", "a", "a and a"},
        {"{0}{0}", "ab", "abab"},  {"x{0", "7", "x{0"},            {"{{0}}", "7", "{7}"},
        {"", "7", ""},             {"{0}", "{0}", "{0}"},          {"end {0}", "", "end "},
        {"{1} {0}", "z", "{1} z"}};
    for (auto c : cases) EXPECT_EQ(FormatPattern(c.pattern, c.arg), c.out) << c.pattern;
}

TEST(Math, HashIsFixed) {
    EXPECT_EQ(StringToHash("Gather"), StringToHash("Gather"));
    EXPECT_NE(StringToHash("Gather"), StringToHash("Move"));
    // The constant is too large for a signed 32-bit integer, so the cast wraps it to -2128831035.
    EXPECT_EQ(StringToHash(""), static_cast<int32_t>(2166136261u));
}

TEST(Random, IntegerDrawsNeverReachTheUpperBound) {
    RandomGenerator r(7);
    bool saw3 = false, saw4 = false;
    for (int i = 0; i < 10000; ++i) {
        int v = r.Range(3, 5);
        ASSERT_TRUE(v == 3 || v == 4) << v;
        saw3 |= v == 3;
        saw4 |= v == 4;
    }
    EXPECT_TRUE(saw3 && saw4);
    EXPECT_EQ(r.Range(0, 0), 0);
    // When the upper bound does not exceed the lower one there is nothing to draw from, and the
    // lower bound comes back: Range(5, 2) gives 5.
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(-3, -2), -3);
}

TEST(Random, FloatDrawsIncludeBothEnds) {
    EXPECT_EQ(RandomGenerator::UnitFromBits(0), 0.0f);
    EXPECT_EQ(RandomGenerator::UnitFromBits(0xFFFFFFFFu), 1.0f);
    // Only the top of the bit range may reach 1; an input 256 below the maximum must not round up
    // to it.
    EXPECT_LT(RandomGenerator::UnitFromBits(0xFFFFFEFFu), 1.0f);
    RandomGenerator r(11);
    for (int i = 0; i < 100000; ++i) {
        float v = r.Range(-1.0f, 1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, SeedReplaysAndSphereIsInside) {
    RandomGenerator a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU64(), b.NextU64());
    // Comparing the squared length with 1 gives the same answer as comparing the length, without a
    // square root.
    for (int i = 0; i < 1000; ++i) EXPECT_LE(a.InsideUnitSphere().sqrMagnitude(), 1.0f);
}

}  // namespace

}  // namespace math_test
