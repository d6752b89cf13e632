/*
 * Checks the quadratic Bezier formula, the component that moves an object along such a curve, and
 * the guide lines drawn for it. CurveScene builds one level for the movement and guide tests, with
 * an arrival counter attached to the mover's hook. The mover's curve parameter grows by speed x
 * frame time, and reaching 1 ends the movement. The control point's local x is recomputed from the
 * two end points, so the tests read it back from the scene instead of using the value in the
 * level.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "game/presentation/Curve.h"
#include "game/presentation/CurveMovement.h"
#include "game/presentation/CurveVisualizer.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace curve_test {

// Counts arrivals reported through a curve's hook.
class CurveTestArrivals : public Component {
public:
    int arrivals = 0;
    void Arrived() { ++arrivals; }
    static void Describe(TypeBuilder<CurveTestArrivals>& t) { t.Method("Arrived", &CurveTestArrivals::Arrived); }
};
STONEWOOD_COMPONENT(CurveTestArrivals, "CurveTestArrivals");

namespace {

// The weights are (1-t)^2, 2(1-t)t and t^2. At t = 0.5 they are 1/4, 1/2 and 1/4, giving (3.5, 4,
// 0.5); at t = -1 they are 4, -4 and 1.
TEST(Curve, QuadraticBezierEndsMidpointAndExtrapolation) {
    const Vector3 p0(0, 0, 0), p1(2, 8, 4), p2(10, 0, -6);
    struct Case {
        float t;
        Vector3 expected;
    };
    for (Case c : {Case{0, p0}, Case{1, p2}, Case{0.5f, p0 * 0.25f + p1 * 0.5f + p2 * 0.25f},
                   // Not clamped: t = 2 gives p0 - 4 p1 + 4 p2.
                   Case{2, p0 - p1 * 4 + p2 * 4}, Case{-1, p0 * 4 - p1 * 4 + p2}}) {
        Vector3 r = Curve::QuadraticBezierCurves(p0, p1, p2, c.t);
        EXPECT_NEAR(r.x, c.expected.x, 1e-4f) << c.t;
        EXPECT_NEAR(r.y, c.expected.y, 1e-4f) << c.t;
        EXPECT_NEAR(r.z, c.expected.z, 1e-4f) << c.t;
    }
}

// A mover with its three points under one parent, the control point placed off-centre on purpose.
std::string CurveScene(float speed, float startX, float endX) {
    // The parent's offset of 100 makes local and world x differ, so code that mixes the two spaces
    // fails. The control point's x of 37 is half the distance in none of the cases.
    return R"({"objects": [
      {"id": "probe", "components": [{"type": "CurveTestArrivals"}]},
      {"id": "rig", "position": [100, 0, 0], "children": [
        {"id": "start", "position": [)" + std::to_string(startX) + R"(, 0, 0]},
        {"id": "control", "position": [37, 3, 1]},
        {"id": "end", "position": [)" + std::to_string(endX) + R"(, 0, 0]}]},
      {"id": "mover", "components": [
        {"type": "CurveMovement", "startPoint": "#start", "curveControlPoint": "#control", "endPoint": "#end",
         "_movementSpeed": )" + std::to_string(speed) + R"(, "onReachToPoint": [{"call": "#probe:CurveTestArrivals.Arrived"}]},
        {"type": "CurveVisualizer", "curveMovement": "#mover:CurveMovement"}]}]})";
}

TEST(CurveMovement, AtSpeedTwoArrivesAfterHalfASecondAndFiresOnce) {
    SceneFixture f(CurveScene(2, 0, 10));
    auto* probe = f.Get<CurveTestArrivals>("probe");
    auto* mover = f.Get<CurveMovement>("mover");
    // Each frame adds 2 x 0.125 = 0.25 to the parameter, so the fourth lands on exactly 1 and the
    // mover ends on the end point itself.
    const float dt = 0.125f;  // exact in binary: 4 frames are exactly half a second
    f.Step(3, dt);
    EXPECT_EQ(probe->arrivals, 0);
    EXPECT_FALSE(mover->reached());
    f.Step(1, dt);
    EXPECT_EQ(probe->arrivals, 1);
    EXPECT_TRUE(mover->reached());
    const Vector3 at = f.Obj("mover")->transform()->position();
    EXPECT_EQ(at, f.Obj("end")->transform()->position());
    f.Step(10, dt);
    EXPECT_EQ(probe->arrivals, 1);
    EXPECT_EQ(f.Obj("mover")->transform()->position(), at) << "no longer moved";
}

TEST(CurveMovement, TheLastStepOvershootsTheEndPoint) {
    SceneFixture f(CurveScene(2, 0, 10));
    // Each frame adds 0.3: the third stops at 0.9, short of the end, and the fourth goes to 1.2.
    // The position is not pulled back to the end point.
    f.Step(4, 0.15f);  // t = 1.2 on the arriving frame
    EXPECT_EQ(f.Get<CurveTestArrivals>("probe")->arrivals, 1);
    const Vector3 p0 = f.Obj("start")->transform()->position();
    const Vector3 p1 = f.Obj("control")->transform()->position();
    const Vector3 p2 = f.Obj("end")->transform()->position();
    // Built from the mover's own time, not from 1.2, so that the rounding of the summed frames is
    // the same on both sides and equality holds.
    const Vector3 expected = Curve::QuadraticBezierCurves(p0, p1, p2, f.Get<CurveMovement>("mover")->time());
    EXPECT_EQ(f.Obj("mover")->transform()->position(), expected);
    EXPECT_GT(f.Get<CurveMovement>("mover")->time(), 1.0f);
}

TEST(CurveMovement, TheControlPointSitsAtHalfTheLocalXDistanceEveryFrame) {
    struct Case {
        float startX, endX, controlX;
    };
    // The value is half the distance, not the midpoint: from 2 to 10 it is 4 and not 6, and from
    // -4 to 6 it is 5 and not 1.
    for (Case c : {Case{0, 10, 5}, Case{2, 10, 4}, Case{-4, 6, 5}}) {
        SceneFixture f(CurveScene(0.1f, c.startX, c.endX));
        f.Step();
        Transform* control = f.Obj("control")->transform();
        EXPECT_EQ(control->localPosition(), Vector3(c.controlX, 3, 1)) << c.startX << " to " << c.endX;
        // The level moves the end point: the control point follows in the next frame.
        f.Obj("end")->transform()->SetLocalPosition({c.endX + 4, 0, 0});
        // Pushed far off as well, so the next frame has to compute x afresh; adding to the old
        // value would not pass. The end moved by 4, so half the distance grows by 2.
        control->SetLocalPosition({-20, 3, 1});
        f.Step();
        EXPECT_FLOAT_EQ(control->localPosition().x, c.controlX + 2);
    }
}

TEST(CurveMovement, ASpeedOfZeroNeverArrives) {
    SceneFixture f(CurveScene(0, 0, 10));
    // With speed 0 the parameter stays at 0, which is the start point.
    f.StepSeconds(3);
    EXPECT_EQ(f.Get<CurveTestArrivals>("probe")->arrivals, 0);
    EXPECT_EQ(f.Obj("mover")->transform()->position(), f.Obj("start")->transform()->position());
}

TEST(CurveVisualizer, GuideShowsTheControlLegsThenTheCurveInHundredths) {
    SceneFixture f(CurveScene(1, 2, 10));
    // Called without stepping the scene, so the recentring checked below, (10 - 2) / 2 = 4, has to
    // come from the guide itself.
    auto lines = f.Get<CurveVisualizer>("mover")->GuideLines();
    // Two control legs plus 100 curve pieces, whose end parameters run from 0 to 0.99. The first
    // piece therefore has no length, and the last stops just short of the end point.
    ASSERT_EQ(lines.size(), 102u);
    const Vector3 p0 = f.Obj("start")->transform()->position();
    const Vector3 p1 = f.Obj("control")->transform()->position();
    const Vector3 p2 = f.Obj("end")->transform()->position();
    EXPECT_FLOAT_EQ(f.Obj("control")->transform()->localPosition().x, 4) << "recentred for the guide";
    EXPECT_EQ(lines[0].from, p0);
    EXPECT_EQ(lines[0].to, p1);
    EXPECT_EQ(lines[1].to, p2);
    EXPECT_EQ(lines[0].color.b, 1);
    EXPECT_EQ(lines[2].from, p0);
    EXPECT_EQ(lines[2].to, p0);
    EXPECT_EQ(lines[2].color.g, 1);
    EXPECT_EQ(lines.back().to, Curve::QuadraticBezierCurves(p0, p1, p2, 0.99f));
}

TEST(CurveLevelData, ThePointsAndTheVisualizersMovementAreRequired) {
    auto errors = LoadErrors(R"({"objects": [{"id": "m", "components": [{"type": "CurveMovement"}, {"type": "CurveVisualizer"}]}]})");
    std::string all;
    // Joined into one text because one load has to report all four missing references, in whatever
    // order.
    for (auto& e : errors) all += e + "\n";
    for (const char* field : {"startPoint", "curveControlPoint", "endPoint", "curveMovement"})
        EXPECT_NE(all.find(std::string("> ") + field + ": missing required reference"), std::string::npos) << all;
}

}  // namespace

}  // namespace curve_test
