#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/World.h"
#include "game/defence/ArrowTower2.h"
#include "game/economy/BackPack.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace edge_arithmetic_test {

// Rounding of floats beyond int (a countdown of a huge respawn time, say) and NaN.
TEST(EdgeArithmetic, FloatToIntStopsAtTheEndsOfInt) {
    struct Case {
        float v;
        int round, floor, ceil;
    };
    const Case cases[] = {{3e38f, INT_MAX, INT_MAX, INT_MAX}, {-3e38f, INT_MIN, INT_MIN, INT_MIN},
                          {INFINITY, INT_MAX, INT_MAX, INT_MAX}, {NAN, 0, 0, 0},      {2.5f, 2, 2, 3},
                          {-2.5f, -2, -3, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.round);
        EXPECT_EQ(Mathf::FloorToInt(c.v), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.v), c.ceil);
    }
}

// Counters and health near the ends of int: a backpack already at the level maximum that
// gathers more, a request for a negative amount, hits of INT_MIN and INT_MAX.
TEST(EdgeArithmetic, BackpacksAndHealthSaturateInsteadOfWrapping) {
    World w;
    auto* pack = w.CreateObject("Pack")->AddComponent<BackPack>();
    pack->dontUpdateUi = true;
    pack->stones = 1000000000;
    pack->AddResource(ResourceType::Stone, 1000000000);
    pack->AddResource(ResourceType::Stone, INT_MAX);
    EXPECT_EQ(pack->stones, INT_MAX);
    pack->woods = -1000000000;
    pack->AddResource(ResourceType::Wood, INT_MIN);
    EXPECT_EQ(pack->woods, INT_MIN);
    pack->golds = 5;
    EXPECT_TRUE(pack->RequestResource(ResourceType::Gold, INT_MIN));
    EXPECT_EQ(pack->golds, INT_MAX);

    auto* tower = w.CreateObject("Tower")->AddComponent<ArrowTower2>();
    tower->TakeDamage(INT_MIN);
    EXPECT_EQ(tower->health, INT_MAX);
    tower->TakeDamage(INT_MIN);
    EXPECT_EQ(tower->health, INT_MAX);
    tower->TakeDamage(INT_MAX);
    EXPECT_EQ(tower->health, 0);  // down, held at 0
}

// A move too long for a float to measure goes nowhere instead of casting infinity to int.
TEST(EdgeArithmetic, ACharacterMoveBeyondAFloatGoesNowhere) {
    World w;
    GameObject* go = w.CreateObject("Mover");
    go->transform()->SetPosition({1, 0, 2});
    auto* cc = go->AddComponent<CharacterController>();
    w.Step(1.0f / 60);
    const Vector3 before = go->transform()->position();
    cc->Move({FLT_MAX, 0, FLT_MAX});
    EXPECT_EQ(go->transform()->position(), before);
    cc->Move({NAN, 0, 0});
    EXPECT_EQ(go->transform()->position(), before);
    cc->Move({1e6f, 0, 0});  // long, but measurable: it moves
    EXPECT_TRUE(std::isfinite(go->transform()->position().x));
    EXPECT_GT(go->transform()->position().x, before.x);
}

}  // namespace edge_arithmetic_test
