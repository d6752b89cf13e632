/*
 * Loads one building with its panel, the match objects and optional characters, then lets time
 * pass or hits the building. A character of the same side standing in the trigger pays from its
 * backpack into the current stage. A completed stage restores health, raises that side's progress
 * bar and makes way for the next stage, while destruction resets all stages and lowers the bar.
 * Hooks write their names to a probe, so tests can check which fired and in what order. Tests
 * about damage start from StandingScene, where the stages are already done.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ai/AiBrain.h"
#include "game/characters/CustomSlider.h"
#include "game/construction/Building.h"
#include "game/construction/PurchasingMaterial.h"
#include "game/defence/Catapult.h"
#include "game/economy/BackPack.h"
#include "engine/physics/SphereCollider.h"
#include "game/economy/CollectableScoreVisualizer.h"
#include "game/presentation/CurveMovement.h"
#include "game/match/ScoreManager.h"
#include "tests/game/construction/ConstructionTestSupport.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace building_test {

using namespace construction_test;

namespace {

// The keys must match the paths in BuildingObject. The pop-up is spawned during play, so tests
// look for it by its name "Pop". The catapult test borrows the stone visual as its projectile.
const std::map<std::string, std::string> kTemplates = {
    {"templates/bStone", StillVisual("Stone")},
    {"templates/bWood", StillVisual("Wood")},
    {"templates/bPop", R"({"id": "pop", "name": "Pop", "components": [
        {"type": "Text"}, {"type": "CollectableScoreVisualizer", "scoreText": "#pop:Text"}]})"}};

// The name becomes the prefix of three marks, for example "firstDone", "firstWoodsMet" and
// "firstStonesMet". Scenes with several stages need different names, or their marks cannot be told
// apart.
std::string Stage(int stones, int woods, bool done = false, const std::string& name = "stage") {
    return R"({"done": )" + std::string(done ? "true" : "false") + R"(, "requiredStone": )" + std::to_string(stones) +
           R"(, "requiredWood": )" + std::to_string(woods) + R"(, "onDone": )" + Hook(name + "Done") +
           R"(, "onRecievedRequiredWoods": )" + Hook(name + "WoodsMet") + R"(, "onRecievedRequiredStones": )" +
           Hook(name + "StonesMet") + "}";
}

// The match pieces a building talks to: progress bars, the score manager and the alert.
std::vector<std::string> MatchObjects() {
    // The alert object starts inactive, so finding it active proves that a hit raised it. Both
    // bars reach to 200, which leaves room above the values the tests use.
    return {R"({"id": "match", "components": [
                {"type": "ScoreManager"},
                {"type": "GameProgress", "waitForAttackBuilding": 1000, "playerSlider": "#pbar:CustomSlider",
                 "enemySlider": "#ebar:CustomSlider", "_playerCounterTextObj": "#pc", "_enemyCounterTextObj": "#ec",
                 "_playerCounterText": "#pc:Text", "_enemyCounterText": "#ec:Text"},
                {"type": "BaseAttackAlert", "_alertObject": "#alertObj"}]})",
            R"({"id": "pbar", "components": [{"type": "CustomSlider", "maxValue": 200}]})",
            R"({"id": "ebar", "components": [{"type": "CustomSlider", "maxValue": 200}]})",
            R"({"id": "pc", "active": false, "components": [{"type": "Text"}]})",
            R"({"id": "ec", "active": false, "components": [{"type": "Text"}]})",
            R"({"id": "alertObj", "active": false})",
            R"({"id": "hb", "components": [{"type": "Slider", "maxValue": 100, "value": 100},
                {"type": "HealthBar", "healthSlider": "#hb:Slider"}]})"};
}

// The building sits at the origin, so a character at zero is inside its box and one at x = 40 is
// not. Health starts at 50, which makes the rise to 100 on completion visible. Extra fields are
// joined with a comma added here, so callers pass them without a leading one.
std::string BuildingObject(int team, const std::vector<std::string>& stages, const std::string& fields = "") {
    std::string list;
    for (size_t i = 0; i < stages.size(); ++i) list += (i ? ", " : "") + stages[i];
    return R"({"id": "b", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]},
        {"type": "Building", "teamId": )" + std::to_string(team) + R"(, "health": 50, "healthbar": "#hb:HealthBar",
         "progressionEffect": 15, "upgrades": [)" + list + R"(], "stoneMaterial": "templates/bStone",
         "woodMaterial": "templates/bWood", "buildingRequirementsUi": "#panel:BuildingRequirements",
         "buildingProgressVisualizer": "templates/bPop", "onTakeDamage": )" + Hook("hit") +
           (fields.empty() ? "" : ", " + fields) + "}]}";
}

// One step is taken before the test body runs, so hooks that fire every frame may already have
// left marks.
struct BuildingScene {
    SceneFixture f;
    BuildingScene(int team, const std::vector<std::string>& stages, const std::vector<std::string>& extra = {},
                  const std::string& fields = "")
        : f(Build(team, stages, extra, fields), 1, kTemplates, kAssets) {
        f.Step();
    }
    // Static because the fixture is built from its result before any member exists. The extra
    // objects, mostly characters, come last.
    static std::string Build(int team, const std::vector<std::string>& stages, const std::vector<std::string>& extra,
                             const std::string& fields) {
        std::vector<std::string> objects = MatchObjects();
        objects.push_back(ProbeObject());
        objects.push_back(Panel("panel"));
        objects.push_back(BuildingObject(team, stages, fields));
        objects.insert(objects.end(), extra.begin(), extra.end());
        return SceneOf(objects);
    }
    Building& b() { return *f.Get<Building>("b"); }
    std::vector<std::string>& marks() { return f.Get<ConstructionTestProbe>("probe")->marks; }
    float playerProgress() { return f.Get<CustomSlider>("pbar")->value; }
    float enemyProgress() { return f.Get<CustomSlider>("ebar")->value; }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "starts with" test.
    std::vector<std::string> Marks(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& m : marks())
            if (m.rfind(prefix, 0) == 0) out.push_back(m);
        return out;
    }
};

// Ten of each covers every stage paid with it here, so the backpack never runs out.
const char* kPlenty = R"("stones": 10, "woods": 10)";

// Each step pays one stone and then one wood while they are needed. Two steps give 2 stones and 2
// woods, and the third adds the last stone, leaving 10 - 3 = 7 stones and 10 - 2 = 8 woods. There
// is no "stageStonesMet" mark, as the last stone completes the stage.
TEST(Building, ThreeStonesTwoWoodsCompleteOnTheThirdStep) {
    BuildingScene s(0, {Stage(3, 2)}, {Character("p0", 0, "[0, 0, 0]", kPlenty)});
    s.f.StepSeconds(1);
    PurchaseAble& u = s.b().upgrades[0];
    EXPECT_EQ(u.recievedStones, 3);
    EXPECT_EQ(u.recievedWoods, 2);
    EXPECT_EQ(s.f.Get<BackPack>("p0")->stones, 7);
    EXPECT_EQ(s.f.Get<BackPack>("p0")->woods, 8);
    // The third step finds the wood need met, pays the last stone and completes the stage.
    EXPECT_EQ(s.Marks("stage"), (std::vector<std::string>{"stageWoodsMet", "stageDone"}));
    EXPECT_TRUE(u.done);
    // Completion lifts health from the loaded 50 to 100.
    EXPECT_EQ(s.b().health, 100);
    EXPECT_FLOAT_EQ(s.playerProgress(), 15);
    EXPECT_FLOAT_EQ(s.enemyProgress(), 0);
    // One visual, for the third unit paid: the stone of the second step.
    auto visuals = s.f.world.FindObjectsOfType<PurchasingMaterial>();
    // Asserted, since visuals[0] is read next.
    ASSERT_EQ(visuals.size(), 1u);
    EXPECT_EQ(visuals[0]->materialType, ResourceType::Stone);
    EXPECT_EQ(visuals[0]->target.get(), s.f.Obj("b")->transform());
    // The player's side gets a "+15%" pop-up; the panel shows the completed look.
    GameObject* pop = s.f.world.FindByName("Pop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->GetComponent<Text>()->text, "+15%");
    EXPECT_NEAR(pop->transform()->position().y, 1.25f, 1e-4f);
    EXPECT_FALSE(s.f.Obj("panel.inprogress")->activeSelf());
    EXPECT_TRUE(s.f.Obj("panel.completed")->activeSelf());
    EXPECT_EQ(Row(s.f, "panel", "woods"), "2/2");
    EXPECT_EQ(Row(s.f, "panel", "stones"), "3/3");
}

TEST(Building, StagesFollowOneAnotherAndEachAddsProgress) {
    BuildingScene s(0, {Stage(1, 1, false, "first"), Stage(2, 0, false, "second")},
                    {Character("p0", 0, "[0, 0, 0]", kPlenty)});
    // Stops on the frame that completes the first stage, before the second gets any payment. The
    // limit of 60 frames ends the loop if completion never comes.
    for (int i = 0; i < 60 && !s.b().upgrades[0].done; ++i) s.f.Step();
    EXPECT_TRUE(s.b().upgrades[0].done);
    EXPECT_EQ(s.b().currentUpgrade, 1);
    // Standing depends on the current stage, and the new one is not done, although the building
    // has been completed once.
    EXPECT_FALSE(s.b().IsStanding());
    // The panel already shows the next stage.
    EXPECT_EQ(Row(s.f, "panel", "stones"), "0/2");
    // Under construction again: no damage taken.
    s.b().TakeDamage(30, false);
    EXPECT_EQ(s.b().health, 100);
    EXPECT_TRUE(s.Marks("hit").empty());
    s.f.StepSeconds(1);
    EXPECT_TRUE(s.b().upgrades[1].done);
    EXPECT_EQ(s.b().currentUpgrade, 1);  // the last stage stays current
    // Two stages at 15 each give 30. The stones paid are 1 + 2, the woods 1 + 0, which leaves 7
    // and 9 of the ten.
    EXPECT_FLOAT_EQ(s.playerProgress(), 30);
    EXPECT_EQ(s.f.Get<BackPack>("p0")->stones, 7);
    EXPECT_EQ(s.f.Get<BackPack>("p0")->woods, 9);
}

// The building is of side 0 and the character of side 1. The timer runs past 0.3 in half a second,
// yet nothing moves from the backpack and no hook fires.
TEST(Building, CharacterOfTheOtherSideOnlyAdvancesTheTimer) {
    BuildingScene s(0, {Stage(3, 2)}, {Character("p1", 1, "[0, 0, 0]", kPlenty)});
    s.f.StepSeconds(0.5f);
    EXPECT_GT(StateOf<float>(&s.b(), "m_delay"), 0.3f);
    EXPECT_EQ(s.b().upgrades[0].recievedStones, 0);
    EXPECT_EQ(s.f.Get<BackPack>("p1")->stones, 10);
    EXPECT_TRUE(s.marks().empty());
}

// The stage needs 20 stones and the character has 2, so it cannot complete and the change back to
// idle comes from the empty backpack alone.
TEST(Building, ConstructingHooksFollowTheFlags) {
    BuildingScene s(0, {Stage(20, 0)}, {Character("p0", 0, "[40, 0, 0]", R"("stones": 2)")},
                    R"("onConstructingStarts": )" + Hook("building") + R"(, "onConstructingEnds": )" + Hook("idle"));
    // Removes what the constructor's step recorded, so three frames give exactly three marks: the
    // idle hook fires on each frame, not just on a change.
    s.marks().clear();
    s.f.Step(3);
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"idle", "idle", "idle"}));
    s.f.Obj("p0")->transform()->SetPosition({0, 0, 0});
    s.f.StepSeconds(0.5f);
    // Paid two stones, then the empty backpack cleared the flag.
    EXPECT_EQ(s.b().upgrades[0].recievedStones, 2);
    EXPECT_FALSE(s.Marks("building").empty());
    EXPECT_EQ(s.marks().back(), "idle");
}

// Both stages are loaded as done and no character is present. Health and bars are set after the
// base constructor has stepped. Bars at 50 let a test see a drop as well as a rise. Passing empty
// fields leaves out the two health events.
struct StandingScene : BuildingScene {
    StandingScene(int team = 0, const std::string& fields = R"("customHealthEvent": [
            {"triggerOnThisValue": 80, "_event": )" + Hook("h80") + R"(},
            {"triggerOnThisValue": 20, "_event": )" + Hook("h20") + "}]")
        : BuildingScene(team, {Stage(1, 1, true, "first"), Stage(1, 1, true, "second")}, {}, fields) {
        b().health = 100;
        f.Get<CustomSlider>("pbar")->SetValue(50);
        f.Get<CustomSlider>("ebar")->SetValue(50);
    }
};

// 100 - 30 = 70 is below 80 and fires h80. The next hit leaves 40 and fires it again, as an event
// is not used up. The last leaves 15, below both values, so h80 and h20 fire in list order.
TEST(Building, HitsLowerHealthAndHealthEventsFireOnEveryHit) {
    StandingScene s;
    s.b().TakeDamage(30, false);
    EXPECT_EQ(s.b().health, 70);
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"hit", "h80"}));
    EXPECT_FLOAT_EQ(s.f.Get<Slider>("hb")->value(), 70);
    EXPECT_TRUE(s.f.Obj("alertObj")->activeSelf());
    s.b().TakeDamage(30, false);
    EXPECT_EQ(s.b().health, 40);
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"hit", "h80", "hit", "h80"}));
    s.b().TakeDamage(25, true);  // ignoreEvent skips onTakeDamage only
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"hit", "h80", "hit", "h80", "h80", "h20"}));
    EXPECT_EQ(s.b().health, 15);
}

// A hit equal to the remaining health is enough to destroy. Every stage loses its done flag and
// its received units, and building starts over at stage 0.
TEST(Building, HealthReachingZeroDestroysOnce) {
    StandingScene s;
    s.b().TakeDamage(100, false);
    EXPECT_EQ(s.b().health, 0);
    for (const PurchaseAble& u : s.b().upgrades) {
        EXPECT_FALSE(u.done);
        EXPECT_EQ(u.recievedStones, 0);
        EXPECT_EQ(u.recievedWoods, 0);
    }
    EXPECT_EQ(s.b().currentUpgrade, 0);
    EXPECT_TRUE(s.f.Obj("panel.inprogress")->activeSelf());
    EXPECT_FALSE(s.f.Obj("panel.completed")->activeSelf());
    // Two stages had been done; progress drops by one progressionEffect.
    EXPECT_FLOAT_EQ(s.playerProgress(), 35);
    EXPECT_FLOAT_EQ(s.enemyProgress(), 50);
    // Destroyed: further hits are ignored.
    s.b().TakeDamage(10, false);
    EXPECT_EQ(s.b().health, 0);
}

// The first hit leaves 100 - 60 = 40, and the second takes more than is left. The enemy bar falls
// by one effect, 50 - 15 = 35, and the player's bar is untouched.
TEST(Building, DestroyedEnemyBuildingLowersTheEnemyBar) {
    StandingScene s(1, "");
    s.b().TakeDamage(60, false);
    EXPECT_EQ(s.b().health, 40);
    EXPECT_FALSE(s.f.Obj("alertObj")->activeSelf());  // the alert is for the player's base only
    s.b().TakeDamage(60, false);
    EXPECT_FLOAT_EQ(s.enemyProgress(), 35);
    EXPECT_FLOAT_EQ(s.playerProgress(), 50);
}

// Winning and losing are separate flags, so each is tried alone in a new scene. Without the guard,
// 30 damage would leave 70 and fire both "hit" and h80.
TEST(Building, HitsAreIgnoredOnceTheMatchIsDecided) {
    for (bool won : {true, false}) {
        StandingScene s;
        ScoreManager* score = s.f.Get<ScoreManager>("match");
        (won ? score->won : score->lost) = true;
        s.b().TakeDamage(30, false);
        EXPECT_EQ(s.b().health, 100);
        EXPECT_TRUE(s.marks().empty());
    }
}

TEST(Building, CurveMovingObjectsHitForTwentyWithoutTheDamageHook) {
    StandingScene s;
    // Clears the alert beforehand, so the last check sees it raised by this hit.
    s.f.world.FindById("alertObj")->SetActive(false);
    GameObject* ball = s.f.world.CreateObject("Fireball");
    ball->transform()->SetPosition({30, 0, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.3f);
    CurveMovement* curve = ball->AddComponent<CurveMovement>();
    // Switched off so the component does not move the ball, which the test places itself. The
    // building reacts to a CurveMovement being attached, enabled or not.
    curve->SetEnabled(false);
    // One step with the ball at x = 30 comes first, so that the next one is a true entry into the
    // box. Twenty damage then leaves 80.
    s.f.Step();
    ball->transform()->SetPosition({0, 0, 0});
    s.f.Step();
    EXPECT_EQ(s.b().health, 80);
    EXPECT_TRUE(s.Marks("hit").empty());
    EXPECT_TRUE(s.f.Obj("alertObj")->activeSelf());
}

// The character waits at x = 40 until its brain is attached, so no unit is paid before that.
TEST(Building, EnemyLeaderBuildingRaisesTheEnemyBar) {
    BuildingScene s(1, {Stage(1, 1)}, {Character("p1", 1, "[40, 0, 0]", kPlenty)});
    AiBrain* brain = s.f.Obj("p1")->AddComponent<AiBrain>();
    // The brain stays attached but disabled, so it cannot steer the character away from the
    // building.
    brain->SetEnabled(false);
    s.f.Obj("p1")->transform()->SetPosition({0, 0, 0});
    s.f.StepSeconds(0.5f);
    EXPECT_TRUE(s.b().upgrades[0].done);
    EXPECT_FLOAT_EQ(s.enemyProgress(), 15);
    EXPECT_FLOAT_EQ(s.playerProgress(), 0);
    EXPECT_EQ(s.f.world.FindByName("Pop"), nullptr);  // no pop-up for the opponent's side
}

// The stage needs five of each and is still unfinished after 0.2 seconds, so the target is read
// while construction goes on. The building is of side 0: a catapult of side 1 takes it as target,
// one of side 0 does not.
TEST(Building, BuildingPullsTheEnemyCatapultOnly) {
    struct Case {
        int catapultTeam;
        bool targeted;
    };
    for (Case c : {Case{1, true}, Case{0, false}}) {
        BuildingScene s(0, {Stage(5, 5)},
                        {Character("p0", 0, "[0, 0, 0]", kPlenty),
                         R"({"id": "cat", "position": [20, 0, 0], "components": [{"type": "Catapult", "healthBar": "#cat.bar:HealthBar", "countDownTimer": "#cat.count:Text", "counterObj": "#cat.count", "_fireballPrefab": "templates/bStone", "_firingTransform": "#cat", "_catapultAnimator": "#cat:Animator", "teamId": )" +
                             std::to_string(c.catapultTeam) + R"(}, {"type": "Animator"}], "children": [{"id": "cat.bar", "components": [{"type": "Slider"}, {"type": "HealthBar", "healthSlider": "#cat.bar:Slider"}]}, {"id": "cat.count", "components": [{"type": "Text"}]}]})"});
        s.f.StepSeconds(0.2f);
        // Without a target the pointer is null and differs from the building's address, so the
        // comparison covers both cases.
        Building* target = StateOf<Ref<Building>>(s.f.Get<Catapult>("cat"), "_target").get();
        EXPECT_EQ(target == &s.b(), c.targeted) << c.catapultTeam;
    }
}

// With no stage to pay into or stand on, the building takes neither resources nor damage, and
// health stays at the loaded 50. Older reports are drained first, so the line that mentions
// "upgrades" must come from this scene.
TEST(Building, WithoutStagesStaysInertAndSaysSo) {
    Diag::Take();
    BuildingScene s(0, {}, {Character("p0", 0, "[0, 0, 0]", kPlenty)});
    s.f.StepSeconds(0.3f);
    s.b().TakeDamage(30, false);
    EXPECT_EQ(s.b().health, 50);
    bool reported = false;
    for (const std::string& line : Diag::Take()) reported = reported || line.find("upgrades") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace

}  // namespace building_test
