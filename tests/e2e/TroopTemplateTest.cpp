// The hired troops of the real troop template follow their owner closely (they stop somewhere
// between 0.3 and 1.25 units from its centre, nearer than a capsule touching the player's). When
// their bodies were solid, three of them round the player held it in place whichever way it
// pushed. They must never box their owner in.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Vector3.h"
#include "engine/physics/CharacterController.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace troop_template_test {

namespace {

// The player (a bare character controller) with its three troops pressed round it, one of them
// straight ahead in the direction it will walk.
std::string CagedPlayerScene() {
    std::string troops;
    const char* spots[] = {"[0.55, 0, 0]", "[-0.3, 0, 0.5]", "[-0.3, 0, -0.5]"};
    for (int i = 0; i < 3; ++i)
        troops += std::string(R"(, { "template": "templates/troop", "id": "troop)") + std::to_string(i) +
                  R"(", "position": )" + spots[i] + R"(, "override": { "NPC": { "_owner": "#player" } } })";
    return R"({ "objects": [
      { "id": "player", "position": [0, 0, 0],
        "components": [ { "type": "CharacterController", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0] } ] })" +
           troops + "] }";
}

}  // namespace

TEST(TroopTemplate, OwnTroopsRoundThePlayerDoNotHoldItBack) {
    SceneFixture f(CagedPlayerScene());
    ASSERT_TRUE(f.errors.empty());
    auto* cc = f.Get<CharacterController>("player");
    ASSERT_NE(cc, nullptr);
    f.Step();
    // Each way in turn, starting with the one a troop stands in: two seconds at the player's
    // speed of 6 units a second would cover 12 units; the troops follow all the way.
    const Vector3 ways[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (const Vector3& way : ways) {
        const Vector3 start = cc->transform()->position();
        const float dt = 1.0f / 60;
        for (int frame = 0; frame < 120; ++frame) {
            cc->Move(way * (6.0f * dt));
            f.Step(1, dt);
        }
        Vector3 moved = cc->transform()->position() - start;
        EXPECT_GT(Vector3::Dot(moved, way), 10.0f) << "walking (" << way.x << ", " << way.z << ")";
    }
}

}  // namespace troop_template_test
