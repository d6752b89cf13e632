/*
 * Tests the race that decides a match: a side whose bar is full counts down from 15 seconds, and
 * reaching 0 wins the match for the player or loses it to the opponent. A helper scene builds the
 * world in code, connects bars, counter texts and hooks to the component under test, and runs one
 * frame so that both sides stand at 15. Tests then change the progress and step in quarter
 * seconds. A progress call changes a bar at once, whereas the counters move in the next step, so
 * the order of calls and steps matters. The outcome is read from the score manager's two flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/ai/AiBrain.h"
#include "game/characters/CustomSlider.h"
#include "game/match/GameProgress.h"
#include "game/match/ScoreManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace game_progress_test {

namespace {

// A brain whose task in progress the test sets.
class GameProgressTestBrain : public AiBrain {
public:
    // Writes the task and its flag together and leaves the task queue alone, so a task pushed
    // later would stand out there.
    void SetInProgress(BehaviourFunctions b) {
        inProgressTask.behaviourFunctions = b;
        m_hasInProgressTask = true;
    }
    // Names the parent type, so that this brain is described as an AiBrain as well.
    static void Describe(TypeBuilder<GameProgressTestBrain>& t) { t.Base<AiBrain>(); }
};
STONEWOOD_COMPONENT(GameProgressTestBrain, "GameProgressTestBrain");

// Quarter-second frames: 15 seconds are exactly 60 frames.
constexpr float kDt = 0.25f;
constexpr int kHoldFrames = 60;

// Reaches fields by their registered name, whatever their C++ access. F must be the declared type
// including its wrapper: Ref<Text> and not Text*, for example.
template <class F, class T>
F& FieldOf(T* c, const char* name) {
    const FieldInfo* f = c->type()->FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return *static_cast<F*>(f->access(static_cast<void*>(c)));
}

// Calls of one side's two hooks since the scene was set up.
struct HookCounts {
    int completed = 0;
    int failed = 0;
};

// The hook listeners hold a pointer to this object, so it must stay where it was built. The plain
// pointers refer to objects living in w.
struct RaceScene {
    World w;
    ScoreManager* score = nullptr;
    CustomSlider* playerBar = nullptr;
    CustomSlider* enemyBar = nullptr;
    GameObject* playerTextObj = nullptr;
    GameObject* enemyTextObj = nullptr;
    Text* playerText = nullptr;
    Text* enemyText = nullptr;
    GameProgress* race = nullptr;
    HookCounts player, enemy;

    // The default wait is far above the 15 seconds of a hold, which keeps the attack push out of
    // the tests that are not about it. The maximum applies to both bars.
    explicit RaceScene(float waitForAttackBuilding = 1000, float maxValue = 100) {
        {
            // Holds activation back until the end of this block, so that no component starts
            // before its fields and listeners are set.
            World::DeferActivation defer(w);
            score = w.CreateObject("Match")->AddComponent<ScoreManager>();
            playerBar = w.CreateObject("PlayerBar")->AddComponent<CustomSlider>();
            enemyBar = w.CreateObject("EnemyBar")->AddComponent<CustomSlider>();
            for (CustomSlider* bar : {playerBar, enemyBar}) bar->maxValue = maxValue;
            // Hidden as a level has them: a shown text object means "this side is counting".
            playerTextObj = w.CreateObject("PlayerCounter");
            enemyTextObj = w.CreateObject("EnemyCounter");
            playerTextObj->SetActive(false);
            enemyTextObj->SetActive(false);
            playerText = playerTextObj->AddComponent<Text>();
            enemyText = enemyTextObj->AddComponent<Text>();
            race = w.CreateObject("Progress")->AddComponent<GameProgress>();
            race->waitForAttackBuilding = waitForAttackBuilding;
            race->playerSlider = playerBar;
            race->enemySlider = enemyBar;
            FieldOf<Ref<GameObject>>(race, "_playerCounterTextObj") = Ref<GameObject>(playerTextObj);
            FieldOf<Ref<GameObject>>(race, "_enemyCounterTextObj") = Ref<GameObject>(enemyTextObj);
            FieldOf<Ref<Text>>(race, "_playerCounterText") = Ref<Text>(playerText);
            FieldOf<Ref<Text>>(race, "_enemyCounterText") = Ref<Text>(enemyText);
            race->onPorgressCompletedPlayer.AddListener([this] { ++player.completed; });
            race->onPorgressFailedPlayer.AddListener([this] { ++player.failed; });
            race->onPorgressCompletedEnemy.AddListener([this] { ++enemy.completed; });
            race->onPorgressFailedEnemy.AddListener([this] { ++enemy.failed; });
        }
        // Enabling the race component empties both bars, so the sliders have to be connected
        // before this.
        for (GameObject* root : w.Roots()) w.Activate(root);
        // The countdowns read 0 until the first step; it sets both idle sides to 15.
        Steps(1);
        // The step above already fired both failed hooks, as both sides were idle. Clearing the
        // counts lets each test start from 0.
        player = enemy = HookCounts{};
    }
    void Steps(int n) {
        for (int k = 0; k < n; ++k) w.Step(kDt);
    }
    float PlayerCounter() { return FieldOf<float>(race, "m_playerWinningCounter"); }
    float EnemyCounter() { return FieldOf<float>(race, "m_enemyWinningCounter"); }
    float AttackCounter() { return FieldOf<float>(race, "m_AttackCounter"); }
};

TEST(GameProgress, EnablingMakesTheSingletonAndEmptiesBothBars) {
    RaceScene s;
    EXPECT_EQ(GameProgress::Instance.get(), s.race);
    EXPECT_FLOAT_EQ(s.playerBar->value, 0);
    EXPECT_FLOAT_EQ(s.enemyBar->value, 0);
}

TEST(GameProgress, IdleSidesHoldAtFifteenAndFireTheirFailedHooksEveryStep) {
    RaceScene s;
    // One short of the 100 that counts as full, so the player stays idle.
    s.race->IncreasePlayerProgress(99);
    s.Steps(3);
    EXPECT_FLOAT_EQ(s.PlayerCounter(), 15);
    EXPECT_FLOAT_EQ(s.EnemyCounter(), 15);
    EXPECT_FALSE(s.playerTextObj->activeSelf());
    EXPECT_FALSE(s.enemyTextObj->activeSelf());
    EXPECT_EQ(s.player.failed, 3);
    EXPECT_EQ(s.enemy.failed, 3);
    EXPECT_EQ(s.player.completed + s.enemy.completed, 0);
    EXPECT_EQ(s.playerText->text, "Hold your base for 15 seconds");
    EXPECT_EQ(s.enemyText->text, "You have 15 seconds to destroy a building");
}

TEST(GameProgress, PlayerHoldingAFullBarWinsAfterFifteenSecondsOfCountingFrames) {
    RaceScene s;
    // Progress adds up over calls: 60 and 40 together fill the bar.
    s.race->IncreasePlayerProgress(60);
    s.race->IncreasePlayerProgress(40);
    s.Steps(1);
    // The first counting frame already takes its own frame time off.
    EXPECT_FLOAT_EQ(s.PlayerCounter(), 14.75f);
    // The text shows the counter rounded to a whole number, so 14.75 still reads 15.
    EXPECT_EQ(s.playerText->text, "Hold your base for 15 seconds");
    EXPECT_TRUE(s.playerTextObj->activeSelf());
    s.Steps(1);
    EXPECT_EQ(s.playerText->text, "Hold your base for 14 seconds");  // 14.5 rounds to even

    // With the two frames before, this makes 59 counting frames: the counter stands at 0.25 and
    // nothing is decided yet. The next frame brings it to 0.
    s.Steps(kHoldFrames - 3);
    EXPECT_FALSE(s.score->won);
    s.Steps(1);
    EXPECT_TRUE(s.score->won);
    EXPECT_FALSE(s.score->lost);
    EXPECT_EQ(s.player.completed, kHoldFrames);
    EXPECT_EQ(s.player.failed, 0);
    // The attack counter gained the frame time of all 60 counting frames.
    EXPECT_FLOAT_EQ(s.AttackCounter(), 15);

    // The counter is not held at 0: the text goes negative while the bar stays full.
    s.Steps(4);
    // Four more quarter seconds take the counter from 0 to -1.
    EXPECT_EQ(s.playerText->text, "Hold your base for -1 seconds");
    EXPECT_TRUE(s.score->won);
}

TEST(GameProgress, OpponentHoldingAFullBarLoses) {
    RaceScene s;
    s.race->IncreaseEnemyProgress(100);
    s.Steps(1);
    EXPECT_FLOAT_EQ(s.EnemyCounter(), 14.75f);
    EXPECT_TRUE(s.enemyTextObj->activeSelf());
    // 59 counting frames in total, one before the end.
    s.Steps(kHoldFrames - 2);
    EXPECT_FALSE(s.score->lost);
    s.Steps(1);
    EXPECT_TRUE(s.score->lost);
    EXPECT_FALSE(s.score->won);
    // Only the player's countdown feeds the attack counter.
    EXPECT_FLOAT_EQ(s.AttackCounter(), 0);
}

TEST(GameProgress, ABarDippingBelowFullForOneFrameRestartsItsCountdownAtFifteen) {
    RaceScene s;
    s.race->IncreasePlayerProgress(100);
    s.Steps(10);
    // Ten frames take 2.5 seconds off 15.
    ASSERT_FLOAT_EQ(s.PlayerCounter(), 12.5f);
    s.race->DecreasePlayerProgress(10);
    // The decrease itself hides the text, with no step in between. The counter goes back to 15 in
    // the step that follows.
    EXPECT_FALSE(s.playerTextObj->activeSelf());
    s.Steps(1);
    EXPECT_FLOAT_EQ(s.PlayerCounter(), 15);
    EXPECT_EQ(s.player.failed, 1);
    // From 90 back to 100, which is full again.
    s.race->IncreasePlayerProgress(10);
    s.Steps(1);
    EXPECT_FLOAT_EQ(s.PlayerCounter(), 14.75f);
    // The full count starts over: no outcome before another 60 counting frames.
    s.Steps(kHoldFrames - 2);
    EXPECT_FALSE(s.score->won);
    s.Steps(1);
    EXPECT_TRUE(s.score->won);
}

TEST(GameProgress, BothBarsFullInTheSameFrameOnlyThePlayerCounts) {
    RaceScene s;
    s.race->IncreasePlayerProgress(100);
    s.race->IncreaseEnemyProgress(100);
    s.Steps(kHoldFrames);
    EXPECT_TRUE(s.score->won);
    EXPECT_FLOAT_EQ(s.EnemyCounter(), 15);
    EXPECT_FALSE(s.enemyTextObj->activeSelf());
    EXPECT_EQ(s.enemy.completed, 0);
    // The opponent is treated as idle in every one of these frames although its bar is full: it
    // gets the failed hook and keeps its 15 seconds.
    EXPECT_EQ(s.enemy.failed, kHoldFrames);
}

TEST(GameProgress, NoSecondOutcomeOnceTheMatchIsDecided) {
    RaceScene s;
    s.race->IncreasePlayerProgress(100);
    s.race->IncreaseEnemyProgress(100);
    s.Steps(kHoldFrames);
    ASSERT_TRUE(s.score->won);
    // The player loses the full bar; the opponent now counts its full 15 seconds and more.
    s.race->DecreasePlayerProgress(50);
    // The opponent's bar was full all along. These 68 frames are 17 seconds, so its counter passes
    // 0 and ends at -2.
    s.Steps(kHoldFrames + 8);
    EXPECT_LE(s.EnemyCounter(), 0);
    EXPECT_TRUE(s.enemyTextObj->activeSelf());
    EXPECT_FALSE(s.score->lost);
    EXPECT_EQ(s.enemyText->text, "You have -2 seconds to destroy a building");
}

TEST(GameProgress, ADestroyedOpponentBuildingHidesItsCountdownAtOnce) {
    struct Case {
        const char* what;
        int playerProgress;
        int enemyLoss;
        float enemyCounterAfter;  // after the next step
        bool playerCounting;
    };
    // The opponent starts each case at 110. Losing 10 leaves 100, still full, so 12.5 goes on to
    // 12.25; losing 30 leaves 80, which resets the count. In the last case the opponent is still
    // full but gives way to the player.
    const Case cases[] = {
        {"opponent still full: counts on", 0, 10, 12.25f, false},
        {"opponent below full: back to 15", 0, 30, 15, false},
        {"player full: player starts, opponent back to 15", 100, 10, 15, true},
    };
    for (const Case& c : cases) {
        RaceScene s;
        // Room above 100 is needed: with a maximum of 100 the 110 would be cut to 100, and a loss
        // of 10 would already drop the bar below full.
        s.enemyBar->maxValue = 200;
        s.race->IncreaseEnemyProgress(110);
        s.Steps(10);
        ASSERT_FLOAT_EQ(s.EnemyCounter(), 12.5f) << c.what;
        s.race->IncreasePlayerProgress(c.playerProgress);  // reaches the player's next step only
        s.race->DecreaseEnemyProgress(c.enemyLoss);
        // Hidden in all three cases, even with the bar still full; the next step shows it again if
        // the side goes on counting.
        EXPECT_FALSE(s.enemyTextObj->activeSelf()) << c.what;
        s.Steps(1);
        EXPECT_FLOAT_EQ(s.EnemyCounter(), c.enemyCounterAfter) << c.what;
        EXPECT_EQ(s.playerTextObj->activeSelf(), c.playerCounting) << c.what;
        // True for the first case alone, where the player is idle and the counter is below 15.
        EXPECT_EQ(s.enemyTextObj->activeSelf(), !c.playerCounting && c.enemyCounterAfter < 15) << c.what;
    }
}

TEST(GameProgress, ABarWhoseMaximumIsBelowFullNeverCounts) {
    // Full is a fixed 100 and not the bar's own maximum. The 200 added below are cut to 90, so
    // neither side starts to count.
    RaceScene s(1000, 90);
    s.race->IncreasePlayerProgress(200);
    s.race->IncreaseEnemyProgress(200);
    s.Steps(kHoldFrames + 4);
    EXPECT_FLOAT_EQ(s.playerBar->value, 90);
    EXPECT_FLOAT_EQ(s.PlayerCounter(), 15);
    EXPECT_FLOAT_EQ(s.EnemyCounter(), 15);
    EXPECT_FALSE(s.score->won);
    EXPECT_FALSE(s.score->lost);
}

TEST(GameProgress, TheAttackPushToleratesALevelWithoutABrainOrATask) {
    for (bool withBrain : {false, true}) {
        // A wait of 0 makes the attack push due within the player's hold, first with no brain in
        // the world and then with one that has no task.
        RaceScene s(0);
        if (withBrain) {
            World::DeferActivation defer(s.w);
            s.w.CreateObject("Brain")->AddComponent<AiBrain>();
        }
        // Goes through all roots once more to bring in the brain, which was created after the
        // scene had been activated.
        for (GameObject* root : s.w.Roots()) s.w.Activate(root);
        s.race->IncreasePlayerProgress(100);
        s.Steps(kHoldFrames);
        EXPECT_TRUE(s.score->won) << "with brain " << withBrain;
        // One call for each of the 60 frames shows that the missing brain or task cut no step
        // short.
        EXPECT_EQ(s.player.completed, kHoldFrames);
        EXPECT_EQ(s.enemy.failed, kHoldFrames);
    }
}

TEST(GameProgress, ABrainAlreadyAttackingIsNotPushedAgain) {
    for (BehaviourFunctions attacking : {BehaviourFunctions::AttackPlayerBuildings, BehaviourFunctions::AttackPlayer}) {
        RaceScene s(0);
        GameProgressTestBrain* brain = nullptr;
        {
            World::DeferActivation defer(s.w);
            brain = s.w.CreateObject("Brain")->AddComponent<GameProgressTestBrain>();
        }
        for (GameObject* root : s.w.Roots()) s.w.Activate(root);
        brain->SetInProgress(attacking);
        s.Steps(5);
        // A push would leave a task in the queue or replace the one in progress, so both are
        // checked.
        EXPECT_TRUE(brain->tasks.empty());
        EXPECT_EQ(brain->inProgressTask.behaviourFunctions, attacking);
    }
}


// A plain search for part of a line. A name that is the beginning of another, such as
// "_enemyCounterText" and "_enemyCounterTextObj", is found in errors about either, so pass the
// longer one to tell them apart.
bool AnyLineNames(const std::vector<std::string>& errors, const std::string& field) {
    for (auto& e : errors)
        if (e.find(field) != std::string::npos) return true;
    return false;
}

TEST(GameProgress, ALevelMissingABarOrACounterDoesNotLoad) {
    // Leaves out the opponent's slider and its counter object and connects the remaining
    // references.
    auto errors = LoadErrors(R"({"objects": [
      {"id": "bar", "components": [{"type": "CustomSlider", "maxValue": 100}]},
      {"id": "text", "components": [{"type": "Text"}]},
      {"id": "progress", "components": [{"type": "GameProgress", "playerSlider": "#bar:CustomSlider",
        "_playerCounterTextObj": "#text", "_playerCounterText": "#text:Text", "_enemyCounterText": "#text:Text"}]}
    ]})");
    EXPECT_TRUE(AnyLineNames(errors, "enemySlider")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(AnyLineNames(errors, "_enemyCounterTextObj")) << ::testing::PrintToString(errors);
    // A reference that is connected must not be reported along with the missing ones.
    EXPECT_FALSE(AnyLineNames(errors, "playerSlider")) << ::testing::PrintToString(errors);
}

}  // namespace

}  // namespace game_progress_test
