/*
 * Exercises a requirements panel and the material visuals that fly to a target. Row texts, colours
 * and looks are changed by direct calls and read back at once, while showing and hiding follow a
 * character that is moved and then stepped. The panel leaves its parent when it starts, so its
 * scene takes one step before a test begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Text.h"
#include "game/construction/BuildingRequirements.h"
#include "game/construction/PurchasingMaterial.h"
#include "tests/game/construction/ConstructionTestSupport.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace building_requirements_test {

using namespace construction_test;

namespace {

// The holder stands at z = 60 and is turned 90 degrees about y, which points its x axis along
// negative z. The panel's local offset of 1 on x therefore puts it at z = 59. The character starts
// well away from it.
struct PanelScene {
    SceneFixture f;
    PanelScene()
        : f(SceneOf({ProbeObject(), R"({"id": "holder", "position": [0, 0, 60], "rotation": [0, 90, 0], "children": [)" +
                                        Panel("panel", "[1, 0, 0]", R"("onWoodsCompleted": )" + Hook("woods")) + "]}",
                     R"({"id": "cam", "position": [0, 10, 40], "components": [{"type": "Camera"}]})",
                     Character("p0", 1, "[40, 0, 40]", "")}),
            1, {}, kAssets) {
        f.Step();
    }
    BuildingRequirements& panel() { return *f.Get<BuildingRequirements>("panel"); }
    std::vector<std::string>& marks() { return f.Get<ConstructionTestProbe>("probe")->marks; }
};

// The arguments are woods received and required, then stones received and required. A row turns
// green once its need is met. The full stones row fires nothing, as the hook belongs to the woods
// row.
TEST(BuildingRequirements, RowsAndTheFirstRowsOneTimeHook) {
    PanelScene s;
    s.panel().UpdateUi(1, 2, 3, 3);
    EXPECT_EQ(Row(s.f, "panel", "woods"), "1/2");
    EXPECT_EQ(Row(s.f, "panel", "stones"), "3/3");
    EXPECT_EQ(s.f.Get<Text>("panel.woods")->color, Color::white());
    EXPECT_EQ(s.f.Get<Text>("panel.stones")->color, Color::green());
    EXPECT_TRUE(s.marks().empty());
    s.panel().UpdateUi(2, 2, 0, 3);
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"woods"}));
    EXPECT_EQ(s.f.Get<Text>("panel.woods")->color, Color::green());
    // Falling back to 0 and filling up again does not rearm the hook, so the list still holds one
    // mark.
    s.panel().UpdateUi(0, 2, 0, 3);
    s.panel().UpdateUi(2, 2, 0, 3);
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"woods"}));
}

TEST(BuildingRequirements, DetachesAtStartAndShowsForACollectorOfEitherSide) {
    PanelScene s;
    EXPECT_EQ(s.f.Obj("panel")->transform()->parent(), nullptr);
    EXPECT_NEAR(s.f.Obj("panel")->transform()->position().z, 59, 1e-4f);  // world position kept
    EXPECT_FALSE(StateOf<bool>(&s.panel(), "m_active"));
    // The character is placed right on the detached panel. A panel still tied to its holder's
    // local position would not be found there.
    s.f.Obj("p0")->transform()->SetPosition({0, 0, 59});
    s.f.Step();
    EXPECT_TRUE(StateOf<bool>(&s.panel(), "m_active"));
    // The face turns toward the camera.
    Vector3 face = s.f.Obj("panel.face")->transform()->forward();
    Vector3 toCamera = (s.f.Obj("cam")->transform()->position() - s.f.Obj("panel.face")->transform()->position()).normalized();
    // A dot product above 0.99 allows about 8 degrees between the face and the camera direction.
    EXPECT_GT(Vector3::Dot(face, toCamera), 0.99f);
    s.f.Obj("p0")->transform()->SetPosition({40, 0, 40});
    s.f.Step();
    EXPECT_FALSE(StateOf<bool>(&s.panel(), "m_active"));
}

// Done and ShowRequierementsUI swap the same two objects, so exactly one look is active after each
// call.
TEST(BuildingRequirements, LooksAndRemoval) {
    PanelScene s;
    s.panel().Done();
    EXPECT_FALSE(s.f.Obj("panel.inprogress")->activeSelf());
    EXPECT_TRUE(s.f.Obj("panel.completed")->activeSelf());
    s.panel().ShowRequierementsUI();
    EXPECT_TRUE(s.f.Obj("panel.inprogress")->activeSelf());
    EXPECT_FALSE(s.f.Obj("panel.completed")->activeSelf());
    s.panel().DestroyObject();
    // The collider goes off at once, while the object itself stays for about three seconds:
    // present after 2.9, gone after 3.1.
    EXPECT_FALSE(s.f.Get<SphereCollider>("panel")->enabled());
    s.f.StepSeconds(2.9f);
    EXPECT_NE(s.f.Obj("panel"), nullptr);
    s.f.StepSeconds(0.2f);
    EXPECT_EQ(s.f.Obj("panel"), nullptr);
}

// After four frames the visual is at 0.4, still 0.125 short, and must exist. The pair of checks
// thus places the reach between 0.025 and 0.125.
TEST(PurchasingMaterial, FliesToItsTargetAndGoesWithinReach) {
    // 6 units per second at 1/60 s: 0.1 per frame; 0.525 away, the fifth frame ends 0.025 away.
    SceneFixture f(SceneOf({R"({"id": "goal", "position": [0.525, 0, 0]})",
                            R"({"id": "visual", "components": [{"type": "PurchasingMaterial", "_movementSpeed": 6,
                                "target": "#goal"}]})",
                            R"({"id": "lost", "position": [5, 0, 0], "components": [{"type": "PurchasingMaterial"}]})"}));
    f.Step(4);
    // Asserted because the next line dereferences the object.
    ASSERT_NE(f.Obj("visual"), nullptr);
    EXPECT_NEAR(f.Obj("visual")->transform()->position().x, 0.4f, 1e-4f);
    f.Step();
    EXPECT_EQ(f.Obj("visual"), nullptr);
    // Without a target a visual stays where it is.
    EXPECT_NEAR(f.Obj("lost")->transform()->position().x, 5, 1e-6f);
}

}  // namespace

}  // namespace building_requirements_test
