// What the game's state says about how models look: spent nodes, foundations and ruins, and the
// outlines of zones and sites in their side's colour.
#include <gtest/gtest.h>

#include "app/viewer/WorldLook.h"
#include "engine/ui/Shape.h"
#include "game/construction/Building.h"
#include "game/economy/Resource.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace world_look_test {

namespace {

// The first shape at or below the object called `name` somewhere under `root`.
const Shape* ShapeOf(GameObject* root, const std::string& name, bool inside = false) {
    inside = inside || root->name == name;
    if (inside)
        if (auto* s = root->GetComponent<Shape>()) return s;
    for (int i = 0; i < root->transform()->childCount(); ++i)
        if (const Shape* s = ShapeOf(root->transform()->GetChild(i)->gameObject(), name, inside)) return s;
    return nullptr;
}

}  // namespace

TEST(WorldLook, ASpentNodeShowsWhatIsLeftUntilItGrowsBack) {
    SceneFixture f(R"({"objects": [{"template": "templates/rock", "id": "rock"}, {"template": "templates/tree", "id": "tree"}]})");
    f.Step();
    for (const char* id : {"rock", "tree"}) {
        SCOPED_TRACE(id);
        WorldLook look;
        const Shape* full = ShapeOf(f.Obj(id), "Yield");
        const Shape* spent = ShapeOf(f.Obj(id), "Spent");
        ASSERT_TRUE(full && spent);
        auto* node = f.Get<Resource>(id);
        struct Case {
            bool active, fullShows, spentShows;
        };
        for (const Case& c : {Case{true, true, false}, Case{false, false, true}, Case{true, true, false}}) {
            node->active = c.active;
            look.Update(f.world);
            EXPECT_EQ(look.Shows(*full), c.fullShows) << "node active: " << c.active;
            EXPECT_EQ(look.Shows(*spent), c.spentShows) << "node active: " << c.active;
        }
    }
}

// A site shows its foundation until a stage stands; once every stage is lost it lies in ruins,
// and a stage built again clears them.
TEST(WorldLook, ABuildingThatStoodAndFellIsARuinUntilItIsBuiltAgain) {
    SceneFixture f(R"({"objects": [{"template": "templates/building", "id": "hall"}]})");
    f.Step();
    WorldLook look;
    auto* b = f.Get<Building>("hall");
    const Shape* foundation = ShapeOf(f.Obj("hall"), "Foundation");
    const Shape* ruin = ShapeOf(f.Obj("hall"), "Ruin");
    ASSERT_TRUE(b && foundation && ruin);
    auto expect = [&](bool foundationShows, bool ruinShows, const char* when) {
        look.Update(f.world);
        EXPECT_EQ(look.Shows(*foundation), foundationShows) << when;
        EXPECT_EQ(look.Shows(*ruin), ruinShows) << when;
    };
    expect(true, false, "never built");
    b->upgrades[0].done = true;
    b->health = 100;
    expect(false, false, "a stage stands");
    b->TakeDamage(150, false);
    ASSERT_FALSE(b->upgrades[0].done);
    expect(false, true, "destroyed");
    b->upgrades[0].done = true;
    expect(false, false, "built again");
}

TEST(WorldLook, OutlinesTakeTheColourOfTheSideTheyBelongTo) {
    SceneFixture f(R"({"objects": [
      {"template": "templates/building", "id": "blue", "position": [0, 0, -20], "override": {"Building": {"teamId": 0}}},
      {"template": "templates/building", "id": "red", "position": [0, 0, 20], "override": {"Building": {"teamId": 1}}},
      {"template": "templates/zone", "id": "nearBlue", "position": [6, 0, -20]},
      {"template": "templates/zone", "id": "nearRed", "position": [6, 0, 20]},
      {"template": "templates/zone", "id": "field", "position": [0, 0, 0]}
    ]})");
    f.Step();
    WorldLook look;
    look.Update(f.world);
    auto rings = look.Outlines(f.world);
    ASSERT_EQ(rings.size(), 5u);  // two sites, three zones
    auto ringAt = [&](float x, float z) -> const Renderer::Item* {
        for (const auto& r : rings)
            if (std::abs(r.model.at(0, 3) - x) < 0.01f && std::abs(r.model.at(2, 3) - z) < 0.01f) return &r;
        return nullptr;
    };
    struct Case {
        const char* what;
        float x, z;
        bool blue, red;  // which colour dominates; neither for a pale neutral ring
    };
    for (const Case& c : {Case{"blue site", 0, -20, true, false}, Case{"red site", 0, 20, false, true},
                          Case{"zone by the blue buildings", 6, -20, true, false}, Case{"zone by the red buildings", 6, 20, false, true},
                          Case{"zone out in the field", 0, 0, false, false}}) {
        const Renderer::Item* r = ringAt(c.x, c.z);
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->color.b > r->color.r + 0.3f, c.blue) << c.what;
        EXPECT_EQ(r->color.r > r->color.b + 0.3f, c.red) << c.what;
    }
}

}  // namespace world_look_test

namespace world_look_test {

// The work on a site follows what has been paid: nothing before the first unit, then poles
// and walls rising with every unit, planks for each level reached; a completed stage puffs
// dust, a building brought down throws debris and smokes.
TEST(WorldLook, TheWorkOnASiteShowsWhatHasBeenPaid) {
    SceneFixture f(R"({"objects": [{"template": "templates/building", "id": "hall"}]})");
    f.Step();
    auto* b = f.Get<Building>("hall");
    ASSERT_TRUE(b && !b->upgrades.empty());
    PurchaseAble& stage = b->upgrades[0];
    stage.requiredStone = 20;
    stage.requiredWood = 20;
    WorldLook look;
    struct Seen {
        size_t pieces;
        float wall;  // height of the tallest box that is not a plank
    };
    auto see = [&](int stones, int woods, double clock) {
        stage.recievedStones = stones;
        stage.recievedWoods = woods;
        look.Update(f.world, clock);
        Seen s{0, 0};
        for (auto& item : look.Effects(f.world)) {
            ++s.pieces;
            // A box's height is the length of its model's Y column.
            float h = std::sqrt(item.model.at(0, 1) * item.model.at(0, 1) + item.model.at(1, 1) * item.model.at(1, 1) +
                                item.model.at(2, 1) * item.model.at(2, 1));
            if (item.mesh == MeshKind::Box && h > 0.1f) s.wall = std::max(s.wall, h);
        }
        return s;
    };
    EXPECT_EQ(see(0, 0, 0).pieces, 0u) << "an unpaid site shows its foundation alone";
    Seen last{0, 0};
    for (int paid : {4, 10, 20, 30, 39}) {
        SCOPED_TRACE(paid);
        Seen s = see(std::min(paid, 20), std::max(0, paid - 20), 0);
        EXPECT_GT(s.wall, last.wall) << "the walls rise with each unit paid";
        EXPECT_GE(s.pieces, last.pieces);
        last = s;
    }
    EXPECT_GT(last.pieces, see(4, 0, 0).pieces) << "planks mark the levels reached";
    // Completed: the scaffolding goes, dust puffs for a moment, then nothing.
    stage.done = true;
    Seen done = see(20, 20, 1.0);
    EXPECT_GT(done.pieces, 0u);
    EXPECT_EQ(see(20, 20, 3.0).pieces, 0u);
    // Standing, it is seen through while the player stands on its ground.
    const Shape* walls = ShapeOf(f.Obj("hall"), "Stage1");
    ASSERT_TRUE(walls);
    Vector3 at = b->transform()->position();
    EXPECT_TRUE(look.Encloses(*walls, at + Vector3(1, 0, 0)));
    EXPECT_FALSE(look.Encloses(*walls, at + Vector3(6, 0, 0)));
    // Brought down: debris at once, smoke a while after, both gone in the end.
    stage = PurchaseAble{};
    size_t fell = see(0, 0, 4.0).pieces;
    EXPECT_GT(fell, 10u);
    EXPECT_GT(see(0, 0, 6.0).pieces, 0u);
    EXPECT_EQ(see(0, 0, 9.0).pieces, 0u);
}

}  // namespace world_look_test
