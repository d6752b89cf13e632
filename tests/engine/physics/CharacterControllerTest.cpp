#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace character_controller_test {

namespace {

class Mover : public ::testing::Test {
protected:
    World world;

    CharacterController* Character(const Vector3& pos) {
        GameObject* go = world.CreateObject("Character");
        go->transform()->SetPosition(pos);
        auto* cc = go->AddComponent<CharacterController>();
        cc->SetRadius(0.5f);
        cc->SetHeight(2);
        cc->SetCenter({0, 1, 0});
        return cc;
    }
    BoxCollider* Box(const Vector3& pos, const Vector3& size, const Vector3& euler = {}) {
        GameObject* go = world.CreateObject("Box");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
    Vector3 Pos(CharacterController* cc) { return cc->transform()->position(); }
};

TEST_F(Mover, SlidesAlongAWall) {
    Box({2, 1, 0}, {1, 2, 20});  // a wall whose face is the plane x = 1.5
    CharacterController* cc = Character({0, 0, 0});
    // Walk diagonally into the wall: the part along the wall is kept.
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60);
        cc->Move(Vector3(1, 0, 1).normalized() * (4.0f / 60));
    }
    Vector3 p = Pos(cc);
    EXPECT_NEAR(p.x, 1.0f, 0.02f);                   // pressed against the face, radius 0.5
    EXPECT_GT(p.z, 4.0f * 0.7071f - 0.05f);            // the whole along-wall share
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(cc->velocity().x, 0.0f, 0.05f);        // against the wall
    EXPECT_NEAR(cc->velocity().z, 4.0f * 0.7071f, 0.1f);
}

TEST_F(Mover, SlidesAlongARotatedWallAndNeverPassesAThinOne) {
    Box({0, 1, 3}, {20, 2, 0.05f}, {0, 30, 0});  // thin, turned 30 degrees
    CharacterController* cc = Character({0, 0, 0});
    for (int i = 0; i < 30; ++i) cc->Move({0, 0, 0.4f});  // large steps, straight at it
    Vector3 p = Pos(cc);
    // Distance from the wall's plane stays at least the radius, on the near side.
    Vector3 normal = Quaternion::Euler(0, 30, 0) * Vector3::forward();
    float side = Vector3::Dot(p - Vector3(0, 0, 3), normal);
    EXPECT_LT(side, -0.5f + 0.03f);
    EXPECT_GT(side, -0.6f);
    // It slid sideways along the wall rather than stopping dead.
    EXPECT_GT(std::fabs(p.x), 1.0f);
}

TEST_F(Mover, SimpleMoveFallsToTheGroundAndStandsOnBoxes) {
    CharacterController* cc = Character({0, 3, 0});
    EXPECT_FALSE(cc->isGrounded());
    int frames = 0;
    while (!cc->isGrounded() && frames < 200) {
        world.Step(1.0f / 60);
        cc->SimpleMove({0, 5, 0});  // the vertical part is ignored
        ++frames;
    }
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Pos(cc).y, 0, 1e-3);
    // Free fall from 3 units takes about 0.78 s.
    EXPECT_NEAR(frames / 60.0, 0.78, 0.06);

    // Walk onto a low platform's edge from above: it stands on its top.
    Box({0, 0.25f, 4}, {4, 0.5f, 4});
    cc->transform()->SetPosition({0, 1.0f, 4});
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60);
        cc->SimpleMove({1, 0, 0});
    }
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Pos(cc).y, 0.5f, 0.02f);
    EXPECT_NEAR(Pos(cc).x, 1.0f, 0.02f);  // 1 unit/s for a second
}

TEST_F(Mover, SimpleMoveInsideAPhysicsStepUsesTheFixedStep) {
    // A push from a trigger's stay notification scales by the fixed step, 0.02 s.
    class Pusher : public Component {
    public:
        void OnTriggerStay(Collider& other) override {
            if (auto* cc = other.gameObject()->GetComponent<CharacterController>()) cc->SimpleMove({10, 0, 0});
        }
    };
    GameObject* zone = world.CreateObject("Zone");
    auto* trig = zone->AddComponent<SphereCollider>();
    trig->SetTrigger(true);
    trig->SetRadius(50);
    zone->AddComponent<Pusher>();
    CharacterController* cc = Character({0, 0, 0});
    world.Step(0.1f);  // five fixed steps: one enter, four stays
    EXPECT_NEAR(Pos(cc).x, 4 * 10 * 0.02f, 1e-3);
}

TEST_F(Mover, MoversBlockEachOtherButTriggersAndDisabledOnesDoNot) {
    CharacterController* a = Character({0, 0, 0});
    CharacterController* b = Character({3, 0, 0});
    GameObject* zone = world.CreateObject("Zone");
    zone->transform()->SetPosition({1.5f, 1, 0});
    auto* trig = zone->AddComponent<BoxCollider>();
    trig->SetTrigger(true);
    a->Move({5, 0, 0});
    EXPECT_NEAR(Pos(a).x, 2.0f, 0.02f);  // stopped by b, not by the trigger
    b->SetEnabled(false);
    a->Move({5, 0, 0});
    EXPECT_NEAR(Pos(a).x, 7.0f, 1e-3);
    b->Move({5, 0, 0});  // a disabled mover does not move
    EXPECT_NEAR(Pos(b).x, 3.0f, 1e-6);
}

}  // namespace

}  // namespace character_controller_test
