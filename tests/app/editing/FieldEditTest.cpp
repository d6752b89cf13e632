#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/editing/FieldEdit.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/World.h"
#include "game/economy/ToolTrigger.h"
#include "game/match/GameProgress.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace field_edit_test {

namespace {

struct Running000 {
    std::shared_ptr<GameData> data = std::make_shared<GameData>(STONEWOOD_SOURCE_DATA, "data");
    World world;
    Running000() {
        SceneManager::Install(world, data);
        EXPECT_TRUE(SceneManager::LoadNow(world, *data, "000"));
        Seconds(4);  // past the intro: the match runs
    }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) world.Step(1.0f / 60);
    }
    template <class T>
    T* Get(const std::string& id) {
        GameObject* go = world.FindById(id);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

}  // namespace

// The inspector's edit on a running level: the field changes through the registry as a level
// would set it, the game plays on with it, and a value the field cannot take leaves it alone.
TEST(FieldEdit, AnEditTakesHoldInARunningWorld) {
    Running000 level;
    NavMeshAgent* leader = level.Get<NavMeshAgent>("leader");
    ToolTrigger* axe = level.Get<ToolTrigger>("station.axe");
    GameProgress* progress = level.Get<GameProgress>("match");
    ASSERT_TRUE(leader && axe && progress);

    struct Case {
        Component* comp;
        const char* field;
        Json value;
        std::string error;  // a part of it; "" when the edit is taken
    };
    const Case cases[] = {
        {leader, "speed", 0, ""},
        {axe, "tool", "Sword", ""},
        {leader, "updateRotation", false, ""},
        {progress, "waitForAttackBuilding", 7, ""},
        {leader, "speed", -1, "below the minimum 0"},
        {leader, "speed", "fast", "expected float"},
        {axe, "tool", "Spoon", "unknown"},
        {leader, "sped", 1, "no field \"sped\" on NavMeshAgent"},
        {axe, "_slider", "#nobody:Slider", "only numbers, truth values and enumerations"},
    };
    for (const Case& c : cases) {
        std::string error = FieldEdit::Apply(*c.comp, c.field, c.value);
        if (c.error.empty()) EXPECT_EQ(error, "") << c.field;
        else EXPECT_NE(error.find(c.error), std::string::npos) << c.field << ": " << error;
    }
    EXPECT_EQ(leader->speed, 0.0f);  // the refused values left the good one
    EXPECT_FALSE(leader->updateRotation);
    EXPECT_EQ(progress->waitForAttackBuilding, 7);
    EXPECT_EQ(FieldEdit::KindOf(*axe->type()->FindField("tool")), FieldEdit::Kind::Enum);

    // The effect, while the game runs: a leader without speed comes to a stop and stands there.
    level.Seconds(1);
    Vector3 at = leader->transform()->position();
    level.Seconds(3);
    EXPECT_LT((leader->transform()->position() - at).magnitude(), 0.05f);
    ASSERT_EQ(FieldEdit::Apply(*leader, "speed", 3.2), "");
    level.Seconds(3);
    EXPECT_GT((leader->transform()->position() - at).magnitude(), 1.0f);
}

TEST(FieldEdit, ThePasteLineNamesWhereTheChangeBelongs) {
    Running000 level;
    std::ifstream in(std::string(STONEWOOD_SOURCE_DATA) + "/scenes/000.json");
    auto sources = FieldEdit::Sources(Json::parse(in));
    GameObject* hall = level.world.FindById("p.hall");
    ASSERT_NE(hall, nullptr);
    const std::string source = FieldEdit::SourceOf(sources, "p.hall.building.stage1");
    EXPECT_EQ(source.rfind("scripts/levelgen/levels/green_valley.py:", 0), 0u) << source;
    EXPECT_EQ(FieldEdit::PasteLine(*hall, *hall->Components().front(), "progressionEffect", 30, source),
              source + ": #p.hall " + hall->Components().front()->TypeName() + ".progressionEffect = 30");
}

// A click on the window finds the ground point under it: looking straight down from 10 units
// up, the middle of the window is the point below the camera.
TEST(FieldEdit, AClickFindsTheGroundPointUnderIt) {
    // View from (2, 10, 3) looking down -y, then an orthographic-like projection of x and z.
    float vp[16] = {0.1f, 0, 0, 0,  0, 0, -0.05f, 0,  0, -0.1f, 0, 0,  -0.2f, 0.3f, 0.5f, 1};
    Vector3 p;
    ASSERT_TRUE(FieldEdit::GroundPoint(vp, 400, 300, 800, 600, p));
    EXPECT_NEAR(p.x, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    ASSERT_TRUE(FieldEdit::GroundPoint(vp, 800, 300, 800, 600, p));
    EXPECT_NEAR(p.x, 12, 1e-4);
}

}  // namespace field_edit_test
