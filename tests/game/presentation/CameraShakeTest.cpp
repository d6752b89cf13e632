#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/World.h"
#include "game/presentation/CameraShake.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace camera_shake_test {

namespace {

// Frame times that are exact in binary, so the number of shaking frames is exact too.
constexpr float kDt = 1.0f / 64.0f;

struct ShakeRig {
    World world;
    GameObject* rig = world.CreateObject("Rig");
    GameObject* cam = world.CreateObject("Camera", rig->transform());
    CameraShake* shake = nullptr;
    Vector3 rest{0.5f, 2.0f, -3.0f};

    ShakeRig() {
        world.random.Seed(7);
        cam->transform()->SetLocalPosition(rest);
        shake = cam->AddComponent<CameraShake>();
        world.Step(kDt);  // start: takes the rest position
    }
    Vector3 local() const { return cam->transform()->localPosition(); }
    // Steps n frames and returns the local position after each.
    std::vector<Vector3> Run(int n) {
        std::vector<Vector3> out;
        for (int i = 0; i < n; ++i) {
            world.Step(kDt);
            out.push_back(local());
        }
        return out;
    }
};

TEST(CameraShake, InstanceIsSetWhenEnabled) {
    ShakeRig r;
    EXPECT_EQ(CameraShake::Instance.get(), r.shake);
}

TEST(CameraShake, ShakesWithinRadiusAroundRestThenKeepsLastOffset) {
    ShakeRig r;
    r.shake->Shake(4 * kDt, 0.025f);
    auto during = r.Run(4);
    for (const Vector3& p : during) EXPECT_LE(Vector3::Distance(p, r.rest), 0.025f + 1e-6f);
    // Every frame draws a fresh offset; with a seeded draw they differ from frame to frame.
    EXPECT_NE(during[0], during[1]);
    EXPECT_NE(during[3], r.rest);

    // Over: not moved back to the rest position, and no further step runs.
    auto after = r.Run(5);
    for (const Vector3& p : after) EXPECT_EQ(p, during.back());
}

TEST(CameraShake, NodeHitShakeStepsForItsLength) {
    ShakeRig r;
    r.shake->Shake(0.05f, 0.025f);
    int moved = 0;
    Vector3 last = r.local();
    for (Vector3 p : r.Run(20)) {
        EXPECT_LE(Vector3::Distance(p, r.rest), 0.025f + 1e-6f);
        if (p != last) ++moved;
        last = p;
    }
    // 0.05 s at 1/64 s a frame: four steps (the fourth starts with under a frame left).
    EXPECT_EQ(moved, 4);
}

TEST(CameraShake, NewShakeReplacesARunningOne) {
    ShakeRig r;
    r.shake->Shake(0.05f, 0.025f);
    r.Run(1);
    r.shake->Shake(16 * kDt, 0.15f);  // 0.25 s
    auto frames = r.Run(16);
    bool beyondOldRadius = false;
    for (const Vector3& p : frames) {
        float d = Vector3::Distance(p, r.rest);
        EXPECT_LE(d, 0.15f + 1e-6f);
        if (d > 0.025f) beyondOldRadius = true;
    }
    EXPECT_TRUE(beyondOldRadius);
    // Replaced, not extended: the 16 frames are all, the old remainder is not added.
    auto after = r.Run(3);
    for (const Vector3& p : after) EXPECT_EQ(p, frames.back());
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i;
}

TEST(CameraShake, ZeroOrNegativeLengthDoesNothing) {
    for (float length : {0.0f, -1.0f}) {
        ShakeRig r;
        r.shake->Shake(length, 0.5f);
        for (const Vector3& p : r.Run(5)) EXPECT_EQ(p, r.rest) << "length " << length;
    }
}

TEST(CameraShake, OffsetsAreLocalSoAMovingRigCarriesTheRestPosition) {
    ShakeRig r;
    r.rig->transform()->SetPosition({10, 0, 10});
    r.shake->Shake(8 * kDt, 0.1f);
    for (const Vector3& p : r.Run(8)) EXPECT_LE(Vector3::Distance(p, r.rest), 0.1f + 1e-6f);
    EXPECT_LE(Vector3::Distance(r.cam->transform()->position(), Vector3(10.5f, 2.0f, 7.0f)), 0.1f + 1e-6f);
}

}  // namespace

}  // namespace camera_shake_test
