// Procedural poses from the animator's state: what a player sees a character do.
#include <gtest/gtest.h>

#include <cmath>

#include "app/viewer/Pose.h"
#include "engine/animation/Animator.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace pose_test {

namespace {

const char* kCharacter = R"({"objects": [{"id": "hero", "position": [3, 0, 5],
  "components": [{"type": "Animator", "controller": "Character"}]}]})";

Vector3 Apply(const Mat4& m, const Vector3& p) {
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

}  // namespace

TEST(Pose, WalkingSwingsTheLegsAgainstEachOtherAndStandingDoesNot) {
    SceneFixture f(kCharacter);
    f.Step();
    auto* a = f.Get<Animator>("hero");
    ASSERT_TRUE(a);
    EXPECT_EQ(LimbPose(*a, Limb::LegL, 0.3).pitch, 0);
    a->SetBool("Move", true);
    f.Step(2);
    for (double clock : {0.1, 0.25, 0.4}) {
        float left = LimbPose(*a, Limb::LegL, clock).pitch, right = LimbPose(*a, Limb::LegR, clock).pitch;
        EXPECT_GT(std::fabs(left), 5) << clock;
        EXPECT_FLOAT_EQ(left, -right) << clock;
    }
}

// Each blow lifts the tool arm over the shoulder and brings it down in front; the other arm
// stays at the side.
TEST(Pose, AHitSwingsTheToolArmThroughABlow) {
    SceneFixture f(kCharacter);
    f.Step();
    auto* a = f.Get<Animator>("hero");
    for (const char* state : {"Minning", "Cutting", "Attack"}) {
        SCOPED_TRACE(state);
        a->Play(state, 0, 0);
        f.Step(14);  // about 0.3 of the 0.8 s state: the arm is up
        EXPECT_LT(LimbPose(*a, Limb::ArmR, 0).pitch, -150);
        EXPECT_GT(LimbPose(*a, Limb::ArmL, 0).pitch, -30);
        f.Step(8);  // the blow lands in front
        float struck = LimbPose(*a, Limb::ArmR, 0).pitch;
        EXPECT_GT(struck, -120);
        EXPECT_LT(struck, -10);
    }
}

TEST(Pose, DeathLaysTheModelOnItsBackAndDanceLiftsTheArms) {
    SceneFixture f(kCharacter);
    f.Step();
    auto* a = f.Get<Animator>("hero");
    a->Play("Death", 0, 0);
    f.StepSeconds(1.4f);
    Vector3 head = Apply(ModelPose(*a, 0), Vector3(3, 1.8f, 5));
    EXPECT_LT(head.y, 0.4f);     // down on the ground
    EXPECT_LT(head.z, 5 - 1.2f);  // fallen backwards, away from where it faced (+Z)

    SceneFixture g(kCharacter);
    g.Step();
    auto* d = g.Get<Animator>("hero");
    d->SetBool("Dance", true);
    g.Step(2);
    EXPECT_LT(LimbPose(*d, Limb::ArmL, 1.0).pitch, -120);
    EXPECT_LT(LimbPose(*d, Limb::ArmR, 1.0).pitch, -120);
}

}  // namespace pose_test
