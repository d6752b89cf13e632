#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "game/construction/Building.h"
#include "game/economy/BackPack.h"
#include "game/economy/DropingResources.h"
#include "game/economy/DroppedResource.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace droping_resources_test {

namespace {

constexpr float kDt = 1.0f / 50;  // one physics step per frame

// A pickup of one kind, turned 45 degrees in its template, that adds exactly 1.
std::string Pickup(const std::string& kind) {
    // The object name built here, such as "WoodPickup", is what Count later looks for, so the two
    // must change together. Equal minimum and maximum values take chance out of the amount.
    return R"({"name": ")" + kind + R"(Pickup", "rotation": [0, 45, 0], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.3},
        {"type": "DroppedResource", "_resourceType": ")" + kind + R"(", "_scoreVisualizer": "templates/dropPop",
         "_minValue": 1, "_maxValue": 1}]})";
}

// The keys must match the paths used in the scene text and in the pickups themselves: the popup
// template is there because every pickup refers to it.
const std::map<std::string, std::string> kTemplates = {
    {"templates/dropWood", Pickup("Wood")},
    {"templates/dropStone", Pickup("Stone")},
    {"templates/dropGold", Pickup("Gold")},
    {"templates/dropPop", R"({"name": "DropPop"})"},
};

// A dropper at (10, 2, -5) and a loaded backpack far away.
std::string Scene(bool active, const std::string& range = "3") {
    // Uneven amounts show the rounding: half of 9, 1 and 4 is 4, 0 and 2. The range is pasted in
    // as text and must be a valid JSON number.
    return R"({"objects": [
      {"id": "pack", "position": [100, 0, 100], "components": [{"type": "Animator", "controller": "Character"},
        {"type": "BackPack", "dontUpdateUi": true, "woods": 9, "stones": 1, "golds": 4, "_animator": "#pack:Animator"}]},
      {"id": "dropper", "position": [10, 2, -5], "components": [{"type": "DropingResources",
        "active": )" + std::string(active ? "true" : "false") + R"(, "_droppingWood": "templates/dropWood",
        "_droppingStone": "templates/dropStone", "_droppingGold": "templates/dropGold",
        "_spawnOffset": [0, 1, 0], "_spawnRange": )" + range + R"(, "backPack": "#pack:BackPack"}]}]})";
}

struct Counts {
    int wood = 0, stone = 0, gold = 0;
    bool operator==(const Counts&) const = default;
};
// Lets a failed comparison print readable amounts instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << c.wood << " wood, " << c.stone << " stone, " << c.gold << " gold";
}

Counts Count(World& w) {
    Counts c;
    for (auto* p : w.FindObjectsOfType<DroppedResource>()) {
        const std::string& n = p->gameObject()->name;
        // Each comparison adds 0 or 1, so an object with another name is left out of all three
        // counts.
        c.wood += n == "WoodPickup";
        c.stone += n == "StonePickup";
        c.gold += n == "GoldPickup";
    }
    return c;
}

// A building site with one stage; only its stage list matters here.
Building* AddSite(World& w, int wood, int stone) {
    auto* b = w.CreateObject("Site")->AddComponent<Building>();
    // Fields other than the two costs keep their defaults.
    PurchaseAble stage;
    stage.requiredWood = wood;
    stage.requiredStone = stone;
    b->upgrades.push_back(stage);
    return b;
}

TEST(DropingResources, HalfABuildingStageRoundedDown) {
    for (bool active : {true, false}) {
        SceneFixture f(Scene(active), 1, kTemplates);
        auto* dropper = f.Get<DropingResources>("dropper");
        dropper->building = AddSite(f.world, 5, 7);
        dropper->DropBuildingMaterials();
        // Half of 5 is 2 and half of 7 is 3, and a stage yields no gold. The same call on an
        // inactive dropper must create nothing.
        EXPECT_EQ(Count(f.world), active ? (Counts{2, 3, 0}) : Counts{}) << "active " << active;
    }
}

TEST(DropingResources, HalfABackpackLeavesTheBackpackAsItWas) {
    for (bool active : {true, false}) {
        SceneFixture f(Scene(active), 1, kTemplates);
        f.Get<DropingResources>("dropper")->DropBackPackMaterials();
        EXPECT_EQ(Count(f.world), active ? (Counts{4, 0, 2}) : Counts{}) << "active " << active;
        auto* pack = f.Get<BackPack>("pack");
        // The drop is a copy of half the contents, not a transfer, so the backpack must still hold
        // its full amounts.
        EXPECT_EQ(pack->woods, 9);
        EXPECT_EQ(pack->stones, 1);
        EXPECT_EQ(pack->golds, 4);
    }
}

TEST(DropingResources, GivenCountsTestDroppingAndNothingForZeroOrLess) {
    SceneFixture f(Scene(true), 1, kTemplates);
    auto* dropper = f.Get<DropingResources>("dropper");
    // Zero and a negative count in one call also show that neither stops the gold that comes after
    // them.
    dropper->DropResources(0, -3, 2);
    EXPECT_EQ(Count(f.world), (Counts{0, 0, 2}));
    dropper->TestDropping();
    // The two gold pickups from the first call are still there, so 25 of each kind bring gold to
    // 27.
    EXPECT_EQ(Count(f.world), (Counts{25, 25, 27}));
}

TEST(DropingResources, WithoutABuildingOrAStageNothingDrops) {
    SceneFixture f(Scene(true), 1, kTemplates);
    auto* dropper = f.Get<DropingResources>("dropper");
    // The first call meets a null building, the one further down a building with an empty stage
    // list; both must return without a drop.
    dropper->DropBuildingMaterials();
    Building* site = AddSite(f.world, 5, 7);
    site->upgrades.clear();
    dropper->building = site;
    dropper->DropBuildingMaterials();
    EXPECT_EQ(Count(f.world), Counts{});
}

TEST(DropingResources, PickupsStartAtTheOffsetAndScatterOverTheSquareWithoutAnOwner) {
    SceneFixture f(Scene(true), 5, kTemplates);
    f.Get<DropingResources>("dropper")->DropResources(40, 40, 40);
    // These start outside the possible range, so the first pickup replaces all four.
    float minX = 100, maxX = -100, minZ = 100, maxZ = -100;
    for (auto* p : f.world.FindObjectsOfType<DroppedResource>()) {
        Transform* t = p->transform();
        // The dropper at (10, 2, -5) plus the offset (0, 1, 0) gives this point, shared by every
        // pickup; the scatter shows only in spawnPose.
        EXPECT_EQ(t->position(), Vector3(10, 3, -5));
        EXPECT_NEAR(t->eulerAngles().y, 45, 1e-3);  // the template's own rotation
        EXPECT_FLOAT_EQ(p->moveSpeed, 4);
        EXPECT_FALSE(p->ownerBackPack);
        const Vector3 s = p->spawnPose;
        EXPECT_FLOAT_EQ(s.y, 2);  // the dropper's height, not the offset's
        // A range of 3 around x 10 and z -5 gives 7 to 13 and -8 to -2, which the checks below
        // spell out.
        EXPECT_GE(s.x, 7);
        EXPECT_LE(s.x, 13);
        EXPECT_GE(s.z, -8);
        EXPECT_LE(s.z, -2);
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
        minZ = std::min(minZ, s.z), maxZ = std::max(maxZ, s.z);
    }
    // Spread over the whole square, not a corner of it.
    EXPECT_LT(minX, 7.5f);
    EXPECT_GT(maxX, 12.5f);
    EXPECT_LT(minZ, -7.5f);
    EXPECT_GT(maxZ, -2.5f);

    // They fly toward their spots for the 0.8 s drop phase (3.2 units at speed 4), then wait
    // where they are: nobody owns them.
    f.StepSeconds(3, kDt);
    EXPECT_EQ(Count(f.world), (Counts{40, 40, 40}));
    int landed = 0;
    for (auto* p : f.world.FindObjectsOfType<DroppedResource>()) {
        EXPECT_FALSE(p->ownerBackPack);
        // Spots beyond the distance covered in the drop phase are passed over: a corner is about
        // 4.4 units away, so its pickup stops short. 3.1 leaves a little margin below 3.2.
        if (Vector3::Distance(Vector3(10, 3, -5), p->spawnPose) > 3.1f) continue;
        // Exact equality: a pickup that gets there stops on its spot and neither overshoots nor
        // drifts.
        EXPECT_EQ(p->transform()->position(), p->spawnPose);
        ++landed;
    }
    // Guards the loop against passing because every pickup was skipped.
    EXPECT_GT(landed, 10);
}

TEST(DropingResources, ARangeOfZeroDropsRightBelowTheDropper) {
    SceneFixture f(Scene(true, "0"), 1, kTemplates);
    f.Get<DropingResources>("dropper")->DropResources(3, 0, 0);
    // The height is the dropper's own 2, without the offset, just as with a wider range.
    for (auto* p : f.world.FindObjectsOfType<DroppedResource>()) EXPECT_EQ(p->spawnPose, Vector3(10, 2, -5));
}

TEST(DropingResources, ACharacterTouchingAWaitingPickupTakesIt) {
    SceneFixture f(R"({"objects": [
      {"id": "player", "position": [0, 0, 30], "components": [
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "Animator", "controller": "Character"},
        {"type": "BackPack", "dontUpdateUi": true, "_animator": "#player:Animator"},
        {"type": "Collector", "backpack": "#player:BackPack"}]},
      {"id": "dropper", "components": [{"type": "DropingResources", "active": true,
        "_droppingWood": "templates/dropWood", "_droppingStone": "templates/dropStone",
        "_droppingGold": "templates/dropGold"}]}]})",
                   1, kTemplates);
    f.Get<DropingResources>("dropper")->DropResources(1, 0, 0);
    // Long enough for the drop phase to end while the player stands 30 units away, so the checks
    // below show that the pickup waits and nobody has been credited.
    f.StepSeconds(2, kDt);
    ASSERT_EQ(Count(f.world), (Counts{1, 0, 0}));
    EXPECT_EQ(f.Get<BackPack>("player")->woods, 0);
    // Placed half a unit from the dropper's spot, so the character's capsule meets the waiting
    // pickup.
    f.Obj("player")->transform()->SetPosition(Vector3(0, 0, 0.5f));
    f.StepSeconds(1, kDt);
    // The gain and the vanished pickup are checked together, so it cannot be taken twice or
    // disappear without being credited.
    EXPECT_EQ(f.Get<BackPack>("player")->woods, 1);
    EXPECT_EQ(Count(f.world), Counts{});
}

// A backpack that is never spent grows without bound, and its half came to thousands of pickups
// on one spot. One call makes at most a hundred of each kind; a pile of them, flying in or lying
// still, makes no contacts among itself (nobody hears them), and a character walking into it
// still takes every pickup it touches.
TEST(DropingResources, AHugeDropIsCappedAndItsPileCostsNothingPerPair) {
    SceneFixture f(R"({"objects": [
      {"id": "player", "position": [0, 0, 30], "components": [
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "Animator", "controller": "Character"},
        {"type": "BackPack", "dontUpdateUi": true, "_animator": "#player:Animator"},
        {"type": "Collector", "backpack": "#player:BackPack"}]},
      {"id": "dropper", "components": [{"type": "DropingResources", "active": true, "_spawnRange": 0.2,
        "_droppingWood": "templates/dropWood", "_droppingStone": "templates/dropStone",
        "_droppingGold": "templates/dropGold"}]}]})",
                   1, kTemplates);
    auto* physics = f.world.GetSystem<PhysicsWorld>();
    f.Get<DropingResources>("dropper")->DropResources(1000000000, 0, 7);
    EXPECT_EQ(Count(f.world), (Counts{DropingResources::kMaxPickupsPerKind, 0, 7}));
    f.StepSeconds(0.3f, kDt);  // in flight to their drop positions, all within reach of each other
    EXPECT_EQ(physics->contactCount(), 0u);
    f.StepSeconds(2, kDt);  // lying still
    EXPECT_EQ(physics->contactCount(), 0u);
    f.Obj("player")->transform()->SetPosition(Vector3(0, 0, 0));
    f.StepSeconds(3, kDt);
    EXPECT_EQ(f.Get<BackPack>("player")->woods, DropingResources::kMaxPickupsPerKind);
    EXPECT_EQ(f.Get<BackPack>("player")->golds, 7);
    EXPECT_EQ(Count(f.world), Counts{});
}

}  // namespace

}  // namespace droping_resources_test
