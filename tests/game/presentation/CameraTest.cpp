/*
 * Loads small JSON levels, steps them with chosen frame times and checks how the camera components
 * move, shake, switch and react to triggers. Level hooks call CameraTestCounter by its registered
 * method names, which turns a fired event into a number the tests can read. Times are counted from
 * the first step, since components start in it and not at load. Where a component shows no public
 * state, FieldOf reads the private field through reflection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/presentation/CameraEnteredEventTrigger.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/CameraShakeAnimationEvent.h"
#include "game/presentation/CameraZoomOut.h"
#include "game/presentation/PlayerCamera.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace camera_test {

namespace {

// Finds the field by its reflected name and hands back a reference to the component's own storage.
// F has to match the declared type, as the cast from void* is unchecked.
template <class F, class T>
F& FieldOf(T* c, const char* name) {
    const FieldInfo* f = c->type()->FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return *static_cast<F*>(f->access(static_cast<void*>(c)));
}

// Counts the calls its hooks make.
class CameraTestCounter : public Component {
public:
    int entered = 0;
    int delayed = 0;
    // Stays at -1, which no world time equals, until the delayed hook first runs.
    double lastDelayedAt = -1;
    void Entered() { ++entered; }
    void Delayed() {
        ++delayed;
        lastDelayedAt = world().time();
    }
    // The strings given here are what a level writes after the dot, as in
    // "#count:CameraTestCounter.Entered"; a rename has to be made in both places.
    static void Describe(TypeBuilder<CameraTestCounter>& t) {
        t.Method("Entered", &CameraTestCounter::Entered);
        t.Method("Delayed", &CameraTestCounter::Delayed);
    }
};
STONEWOOD_COMPONENT(CameraTestCounter, "CameraTestCounter");

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The speed is spliced in as JSON text. The rig starts tilted by 40 degrees so that a follow that
// also changed the rotation would be noticed.
std::string CameraRig(const std::string& speed) {
    return R"({"objects": [
      {"id": "target", "position": [6, 0, 8]},
      {"id": "rig", "position": [0, 10, -10], "rotation": [40, 0, 0],
       "components": [{"type": "PlayerCamera", "_target": "#target", "_speed": )" + speed + R"(}]}]})";
}

TEST(PlayerCamera, ASpeedOfOneFrameOrMoreLandsOnTheTargetAtOnce) {
    // speed x frame time: 6, 1 (exactly, 4 x 0.25) and 100.
    for (auto [speed, dt] : {std::pair{60.0f, 0.1f}, std::pair{4.0f, 0.25f}, std::pair{100.0f, 1.0f / 60}}) {
        SceneFixture f(CameraRig(std::to_string(speed)));
        const Quaternion before = f.Obj("rig")->transform()->rotation();
        f.Step(1, dt);
        const Vector3 p = f.Obj("rig")->transform()->position();
        // Compared exactly, not within a tolerance: a fraction of 1 or more has to give the target
        // itself. With speed 60 and 0.1 s the fraction is 6, which would fly far past the target
        // if it were used as it is.
        EXPECT_TRUE(p.x == 6 && p.y == 0 && p.z == 8) << speed << ": " << p.x << ", " << p.y << ", " << p.z;
        EXPECT_NEAR(Quaternion::Angle(f.Obj("rig")->transform()->rotation(), before), 0, 1e-3) << speed;
    }
}

TEST(PlayerCamera, ClosesInOnAStandingTargetInsteadOfStoppingShort) {
    // A few millimetres off a target far from the origin: the follow must keep closing in, and a
    // fraction of 1 per frame must sit on the target frame after frame without wobbling.
    for (float speed : {3.0f, 60.0f}) {
        // The rig starts about 5.4 mm away. At speed 3 a frame covers 3/60 = 0.05 of the gap, so
        // after 200 frames about 0.95^200, or 0.00004 of it, remains, well below the limit
        // checked.
        SceneFixture f(R"({"objects": [
          {"id": "target", "position": [6, 0, 8]},
          {"id": "rig", "position": [6.004, 0.002, 8.003], "components": [
            {"type": "PlayerCamera", "_target": "#target", "_speed": )" + std::to_string(speed) + R"(}]}]})");
        float worst = 0;
        for (int i = 0; i < 240; ++i) {
            f.Step(1, 1.0f / 60);
            // Takes the largest distance over the last 40 frames instead of the final one, so a
            // wobble that happens to end close to the target still fails.
            if (i >= 200) worst = std::max(worst, Vector3::Distance(f.Obj("rig")->transform()->position(), {6, 0, 8}));
        }
        EXPECT_LT(worst, 1e-5f) << speed;
        // Here each frame covers the whole gap, so not even a rounding error may remain.
        if (speed == 60.0f) {
            EXPECT_EQ(worst, 0.0f);
        }
    }
}

TEST(PlayerCamera, SwingsAroundTheOriginWhileClosingIn) {
    // Start and target both at distance 10 from the origin, a right angle apart: a slerp stays
    // on the circle of radius 10, where a straight lerp would cut the corner.
    SceneFixture f(R"({"objects": [
      {"id": "target", "position": [10, 0, 0]},
      {"id": "rig", "position": [0, 0, 10], "components": [{"type": "PlayerCamera", "_target": "#target", "_speed": 1}]}]})");
    // The fraction is 1 x 0.5, half of the 90 degrees, so the rig stands at 45 degrees with x and
    // z both about 7.07. A straight lerp would give (5, 0, 5), only 7.07 from the origin.
    f.Step(1, 0.5f);
    const Vector3 p = f.Obj("rig")->transform()->position();
    EXPECT_NEAR(p.magnitude(), 10, 1e-3);
    ExpectNear(p, Vector3(10 * std::sin(0.7853982f), 0, 10 * std::cos(0.7853982f)), 1e-3f);
    f.Step(1, 0.5f);  // half of what remains
    EXPECT_NEAR(f.Obj("rig")->transform()->position().magnitude(), 10, 1e-3);
    // Half of the remaining 45 degrees is left.
    EXPECT_NEAR(Vector3::Angle(f.Obj("rig")->transform()->position(), Vector3(10, 0, 0)), 22.5f, 1e-2);
}

TEST(PlayerCamera, TheTargetIsRequired) {
    auto errors = LoadErrors(R"({"objects": [{"id": "rig", "components": [{"type": "PlayerCamera", "_speed": 1}]}]})");
    // The count is asserted first because the next line reads errors[0]; it also shows that the
    // given speed raises no complaint of its own.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("PlayerCamera > _target"), std::string::npos) << errors[0];
}

TEST(CameraShakeAnimationEvent, AnAnimationEventStartsTheConfiguredShake) {
    // The shake sits on one object and the event receiver next to the Animator on another, so the
    // call has to travel from the clip to the receiver and on to the shake.
    SceneFixture f(R"({"objects": [
      {"id": "cam", "components": [{"type": "CameraShake"}]},
      {"id": "gate", "components": [
        {"type": "Animator", "controller": "Slam"},
        {"type": "CameraShakeAnimationEvent", "duration": 0.4, "frequency": 0.25}]}]})",
                   1, {}, R"({"controllers": {"Slam": {"states": {"Idle": {"length": 1, "loop": true,
                       "events": [{"time": 0.5, "call": "ShakeCamera"}]}}}}})");
    auto* shake = f.Get<CameraShake>("cam");
    f.Step(5, 0.05f);  // 0.25 s of the clip
    EXPECT_FLOAT_EQ(FieldOf<float>(shake, "m_shakeLength"), 0);
    // Eleven frames reach 0.55 s, one past the event, so rounding in the summed time cannot decide
    // the result. The shake may already have lost some length by then, hence a range and not an
    // exact value.
    f.Step(6, 0.05f);  // the event at 0.5 s has fired (and the shake has not yet run down)
    EXPECT_GT(FieldOf<float>(shake, "m_shakeLength"), 0);
    EXPECT_LE(FieldOf<float>(shake, "m_shakeLength"), 0.4f);
    EXPECT_FLOAT_EQ(FieldOf<float>(shake, "m_shakeFrequency"), 0.25f);

    f.Get<CameraShakeAnimationEvent>("gate")->ShakeCamera();
    // No frame runs between the call and this check, so the full length is still there.
    EXPECT_FLOAT_EQ(FieldOf<float>(shake, "m_shakeLength"), 0.4f);
}

TEST(CameraZoomOut, ShowsTheWideCameraForThreeSeconds) {
    SceneFixture f(R"({"objects": [
      {"id": "zoom", "components": [{"type": "CameraZoomOut", "zoomedOutCamera": "#wide"}]},
      {"id": "wide", "active": false}]})");
    f.Step(1, 0.25f);
    ASSERT_EQ(CameraZoomOut::Instance.get(), f.Get<CameraZoomOut>("zoom"));
    GameObject* wide = f.Obj("wide");

    CameraZoomOut::Instance->ZoomOut();
    EXPECT_TRUE(wide->activeSelf());
    // The camera stays up through 11 frames; the twelfth completes 12 x 0.25 = 3 s and hides it.
    f.Step(11, 0.25f);  // 2.75 s
    EXPECT_TRUE(wide->activeSelf());
    f.Step(1, 0.25f);
    EXPECT_FALSE(wide->activeSelf());

    // A second call one second into the first: the first routine to end hides the camera.
    CameraZoomOut::Instance->ZoomOut();
    f.Step(4, 0.25f);
    CameraZoomOut::Instance->ZoomOut();
    // 4 + 8 frames make 3 s since the first call but only 2 s since the second, which therefore
    // does not prolong the view.
    f.Step(8, 0.25f);  // 3 s after the first call
    EXPECT_FALSE(wide->activeSelf());
    // Runs past the end of the second routine, which must leave the hidden camera hidden.
    f.Step(8, 0.25f);
    EXPECT_FALSE(wide->activeSelf());
}

TEST(CameraEnteredEventTrigger, AtStartFiresAtOnceAndTheDelayedHookTwoSecondsLater) {
    SceneFixture f(R"({"objects": [
      {"id": "count", "components": [{"type": "CameraTestCounter"}]},
      {"id": "intro", "components": [{"type": "CameraEnteredEventTrigger", "triggerOnStart": true, "delayedEvent": 2,
        "onCameraEntered": [{"call": "#count:CameraTestCounter.Entered"}],
        "onDelayedEvent": [{"call": "#count:CameraTestCounter.Delayed"}]}]}]})");
    auto* count = f.Get<CameraTestCounter>("count");
    // World time is 0.25 after this frame, and the delay of 2 counts from there.
    f.Step(1, 0.25f);
    EXPECT_EQ(count->entered, 1);
    EXPECT_EQ(count->delayed, 0);
    f.Step(7, 0.25f);  // 1.75 s after the start
    EXPECT_EQ(count->delayed, 0);
    f.Step(1, 0.25f);
    EXPECT_EQ(count->delayed, 1);
    EXPECT_NEAR(count->lastDelayedAt, 2.25, 1e-6);  // started at 0.25
    // Five more seconds show that neither hook repeats.
    f.Step(20, 0.25f);
    EXPECT_EQ(count->entered, 1);
    EXPECT_EQ(count->delayed, 1);
}

TEST(CameraEnteredEventTrigger, OnlyTheMainCameraEnteringFiresAndEachEntryFiresAgain) {
    // The box reaches 2 units from the origin along each axis, so both spheres, 30 units off,
    // start well outside. Only the tags set the player and the camera apart.
    SceneFixture f(R"({"objects": [
      {"id": "count", "components": [{"type": "CameraTestCounter"}]},
      {"id": "zone", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
        {"type": "CameraEnteredEventTrigger", "delayedEvent": 1,
         "onCameraEntered": [{"call": "#count:CameraTestCounter.Entered"}],
         "onDelayedEvent": [{"call": "#count:CameraTestCounter.Delayed"}]}]},
      {"id": "player", "tag": "Player", "position": [0, 0, 30], "components": [{"type": "SphereCollider", "radius": 0.5}]},
      {"id": "cam", "tag": "MainCamera", "position": [0, 0, -30], "components": [{"type": "SphereCollider", "radius": 0.5}]}]})");
    auto* count = f.Get<CameraTestCounter>("count");
    f.Step(2, 0.1f);
    EXPECT_EQ(count->entered, 0);  // not at start without triggerOnStart

    f.Obj("player")->transform()->SetPosition(Vector3::zero());
    // Two seconds is twice the hook's delay, so a wrongly started delayed event would have shown
    // up as well.
    f.Step(20, 0.1f);
    EXPECT_EQ(count->entered, 0);
    EXPECT_EQ(count->delayed, 0);

    for (int entry = 1; entry <= 2; ++entry) {
        f.Obj("cam")->transform()->SetPosition(Vector3(0, 0, 0.5f));
        f.Step(1, 0.1f);
        EXPECT_EQ(count->entered, entry);
        // Only the earlier entries' delayed calls may have run: 0 on the first pass, 1 on the
        // second.
        EXPECT_EQ(count->delayed, entry - 1);
        f.Step(10, 0.1f);
        EXPECT_EQ(count->delayed, entry);
        f.Obj("cam")->transform()->SetPosition(Vector3(0, 0, -30));
        // The camera has to be stepped while outside, or the next move into the box would not
        // count as a new entry.
        f.Step(2, 0.1f);
    }
    EXPECT_EQ(count->entered, 2);
}

}  // namespace

}  // namespace camera_test
