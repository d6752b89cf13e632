/*
 * Pins down how an AiBrain chooses, stacks, times and abandons its tasks, and what happens when a
 * behaviour fails. AiScene builds a leader with its brain, and each test adds the nodes,
 * buildings, player or catapult it needs, steps once so that the components start, then calls the
 * brain directly or starts the match and lets time pass. Results are read from the task list, the
 * task in progress, the leader's target and private fields reached through reflection. Many
 * behaviours end in a new draw, so the menus are picked to make the outcome of a draw predictable.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/ai/AiBrain.h"
#include "game/characters/EnemyController.h"
#include "game/characters/HealthBar.h"
#include "engine/ui/Slider.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/Building.h"
#include "game/defence/Catapult.h"
#include "game/economy/BackPack.h"
#include "game/economy/Resource.h"
#include "game/match/ScoreManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace ai_brain_test {

namespace {

using BF = BehaviourFunctions;

// The order matters, because draws pick a position. The last entry of a menu is not drawn: ten
// entries give positions 0 to 8, which leaves AttackPlayer at 9 out of reach.
const std::vector<BF> kAllTen = {BF::Build,         BF::GatheringStone,        BF::GatheringGold, BF::GatheringWood,
                                 BF::AttackPlayerTroops, BF::AttackPlayerBuildings, BF::HireCatapult,  BF::BuySword,
                                 BF::Escape,        BF::AttackPlayer};
// Draws from this menu always give Escape: index 0 of two.
const std::vector<BF> kIdle = {BF::Escape, BF::BuySword};

// Reaches a private field by its registered name. F must be exactly the field's type, since
// access() hands back an untyped pointer and the cast is unchecked. The reference points into the
// live component, so writing through it changes the component.
template <class F>
F& FieldOf(Component* c, const std::string& name) {
    for (const FieldInfo* f : c->type()->AllFields())
        if (f->name == name) return *static_cast<F*>(f->access(static_cast<void*>(c)));
    // A misspelt or renamed field fails the test here with its name.
    throw std::runtime_error("no field " + name);
}

// A leader with its brain, built in code so that each test adds only the pieces it needs: nodes,
// buildings, a player, a catapult. The match is not started unless a test starts it.
struct AiScene {
    // The pointers below lead into this world, so they must not be used after the scene is gone.
    World w;
    ScoreManager* match = nullptr;
    GameObject* leaderObj = nullptr;
    EnemyController* leader = nullptr;
    AiBrain* brain = nullptr;
    BackPack* pack = nullptr;

    explicit AiScene(std::vector<BF> menu = kIdle, uint64_t seed = 7) {
        // Seeded before anything is created, so a test draws the same sequence on each run.
        w.random.Seed(seed);
        match = w.CreateObject("Match")->AddComponent<ScoreManager>();
        GameObject* packObj = w.CreateObject("Pack");
        pack = packObj->AddComponent<BackPack>();
        pack->dontUpdateUi = true;
        GameObject* bar = w.CreateObject("Bar");
        Slider* slider = bar->AddComponent<Slider>();
        // The maximum comes first because the value is clamped to it. Full health is 100, the
        // figure the later damage check counts from.
        slider->SetMaxValue(100);
        slider->SetValue(100);
        HealthBar* hb = bar->AddComponent<HealthBar>();
        hb->healthSlider = slider;

        leaderObj = w.CreateObject("Leader");
        // The brain's remembered position begins at the origin, so a leader 30 away does not look
        // stuck at the first check. Tests that want it stuck move it closer.
        leaderObj->transform()->SetPosition({30, 0, 0});
        leaderObj->AddComponent<NavMeshAgent>();
        leader = leaderObj->AddComponent<EnemyController>();
        // The name has to match the registered spelling, or FieldOf throws.
        FieldOf<Ref<HealthBar>>(leader, "_heathSlider") = hb;
        brain = leaderObj->AddComponent<AiBrain>();
        brain->functions = std::move(menu);
        brain->backpack = pack;
    }

    // Nodes join the brain's list in call order, and that order counts: gathering takes the first
    // active node of its kind.
    Resource* Node(ResourceType kind, const Vector3& at, bool active = true) {
        GameObject* go = w.CreateObject("Node");
        go->transform()->SetPosition(at);
        Resource* r = go->AddComponent<Resource>();
        r->resourceType = kind;
        r->active = active;
        brain->resources.push_back(r);
        return r;
    }
    // Creates the building without telling the brain; Own and Players below put it in the list
    // that suits its side.
    Building* MakeBuilding(int team, std::vector<PurchaseAble> stages, const Vector3& at) {
        GameObject* go = w.CreateObject("Building");
        go->transform()->SetPosition(at);
        Building* b = go->AddComponent<Building>();
        b->teamId = team;
        b->upgrades = std::move(stages);
        return b;
    }
    // Team 1 is the leader's side. The stages decide what Build does: finished ones are passed
    // over, an open one becomes the site.
    Building* Own(std::vector<PurchaseAble> stages, const Vector3& at = {0, 0, 20}) {
        Building* b = MakeBuilding(1, std::move(stages), at);
        FieldOf<std::vector<Ref<Building>>>(brain, "_buildings").push_back(b);
        return b;
    }
    // A building of team 0 with a single stage; whether that stage is done decides whether it
    // counts as standing.
    Building* Players(bool standing, const Vector3& at = {0, 0, -20}) {
        PurchaseAble stage;
        stage.done = standing;
        Building* b = MakeBuilding(0, {stage}, at);
        brain->playerBuildings.push_back(b);
        return b;
    }
    PlayerMovement* Player(const Vector3& at = {-10, 0, 0}) {
        GameObject* go = w.CreateObject("Player");
        go->transform()->SetPosition(at);
        PlayerMovement* p = go->AddComponent<PlayerMovement>();
        p->SetEnabled(false);  // only its presence and `dead` matter here
        return p;
    }
    // The brain is not given the catapult but finds it in the level, so one may also be added
    // after the brain has started.
    Catapult* MakeCatapult(int team, bool active, const Vector3& at = {10, 0, 10}) {
        GameObject* go = w.CreateObject("Catapult");
        go->transform()->SetPosition(at);
        Catapult* c = go->AddComponent<Catapult>();
        c->teamId = team;
        c->active = active;
        return c;
    }

    void Step(int frames = 1, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) w.Step(dt);
    }
    // Adding 0.5 before the cast rounds to the nearest frame; a quotient just under 75 for 7.5
    // seconds would otherwise lose one.
    void StepSeconds(float s, float dt = 0.1f) { Step(static_cast<int>(s / dt + 0.5f), dt); }
    // The leader's start and the brain's timers wait for this flag, while tasks pushed by hand
    // work without it.
    void Start() { match->started = true; }

    // Null as long as no behaviour has given the leader somewhere to go.
    Transform* Target() { return FieldOf<Ref<Transform>>(leader, "m_target").get(); }
    float Stop() { return leaderObj->GetComponent<NavMeshAgent>()->stoppingDistance; }
    BF InProgress() { return brain->inProgressTask.behaviourFunctions; }
    // Copies the kinds of the queued tasks, front first, so that a whole list can be compared at
    // once.
    std::vector<BF> Tasks() {
        std::vector<BF> v;
        for (const AiTasks& t : brain->tasks) v.push_back(t.behaviourFunctions);
        return v;
    }
    BF& Prev() { return FieldOf<BF>(brain, "m_prevFunction"); }
    // Counts down and is due at zero or below; a draw that succeeds sets it back to 7, a failed
    // one leaves it due.
    float& TimeToChange() { return FieldOf<float>(brain, "m_timeToChange"); }
    float& StuckDelay() { return FieldOf<float>(brain, "m_checkIfAiStuckDelay"); }
};

// What is still missing is required minus received: 4 stones with 1 received leave 3 to bring.
PurchaseAble StageNeeding(int stones, int receivedStones, int woods, int receivedWoods) {
    PurchaseAble u;
    u.requiredStone = stones;
    u.recievedStones = receivedStones;
    u.requiredWood = woods;
    u.recievedWoods = receivedWoods;
    return u;
}

// --- draws ---

// Every behaviour of the ten set up so that it neither fails nor gives way (except gold, which
// always draws again): the behaviour left in progress after a draw tells which index was drawn.
TEST(AiBrainDraws, TheTenBehavioursInOrderNeverGiveAttackPlayer) {
    AiScene s(kAllTen);
    s.Node(ResourceType::Stone, {0, 0, 5});
    s.Node(ResourceType::Wood, {0, 0, 6});
    s.Node(ResourceType::Gold, {0, 0, 7});
    PurchaseAble done;
    // With everything built, Build stays in progress instead of sending the leader off for
    // materials.
    done.done = true;
    s.Own({done});
    s.Players(true);
    s.Player();  // alive: a draw of index 9 would leave no task in progress
    s.MakeCatapult(0, false);
    // One more than the 80 that is not enough, so HireCatapult goes for the catapult and does not
    // turn to gold.
    s.pack->golds = 81;
    s.Step();

    std::set<BF> seen;
    // Nine positions can come up, so 600 draws give each of them many chances, and the fixed seed
    // keeps the outcome the same.
    for (int k = 0; k < 600; ++k) {
        s.brain->NewTask(true, BF::Build);
        ASSERT_TRUE(s.brain->HasTaskInProgress()) << "draw " << k;
        ASSERT_NE(s.InProgress(), BF::AttackPlayer) << "draw " << k;
        seen.insert(s.InProgress());
    }
    // Gold hands over to another draw at once, so it is never the one left in progress.
    EXPECT_EQ(seen, (std::set<BF>{BF::Build, BF::GatheringStone, BF::GatheringWood, BF::AttackPlayerTroops,
                                  BF::AttackPlayerBuildings, BF::HireCatapult, BF::BuySword, BF::Escape}));
}

TEST(AiBrainDraws, TheDrawnIndexSkipsThePreviousBehavioursValue) {
    // Index 0 is Build's value, so with Build in progress only index 1 can be taken.
    AiScene s({BF::Escape, BF::BuySword, BF::Escape});
    // What is skipped is a position, not a menu entry: Build is not in this menu at all, yet its
    // value 0 rules out position 0, which holds Escape. Position 2 is the last and is not drawn,
    // so 1 remains.
    s.Step();
    for (int k = 0; k < 50; ++k) {
        s.brain->AddHighPriorityTask(BF::Build);  // nothing to build: stays in progress
        ASSERT_EQ(s.InProgress(), BF::Build);
        // Passing true empties the list before drawing, so the Build pushed above is gone
        // afterwards.
        s.brain->NewTask(true, BF::Build);
        ASSERT_EQ(s.Tasks(), std::vector<BF>{BF::BuySword});
    }
}

TEST(AiBrainDraws, IndexNineEndsWithoutATaskWhileThePlayerLivesAndIsDrawnAgainWhenItIsDead) {
    // Eleven entries, so indices 0 to 9 are drawn; only index 9 holds BuySword.
    std::vector<BF> menu(11, BF::Escape);
    menu[9] = BF::BuySword;
    for (bool dead : {false, true}) {
        AiScene s(menu);
        // Setting the field directly marks the player dead without running its death, which would
        // make the brain draw by itself.
        s.Player()->dead = dead;
        s.Step();
        int without = 0;
        // If the draws are even, about 30 of 300 land on index 9, comfortably between the limits
        // of 0 and 100 below.
        for (int k = 0; k < 300; ++k) {
            s.brain->NewTask(true, BF::Build);
            ASSERT_NE(s.InProgress(), BF::BuySword) << "index 9 is never taken, dead " << dead;
            if (!s.brain->HasTaskInProgress()) {
                ++without;
                EXPECT_TRUE(s.brain->tasks.empty());
            }
        }
        if (dead) {
            EXPECT_EQ(without, 0);
        } else {
            EXPECT_GT(without, 0);
            EXPECT_LT(without, 100);
        }
        // Escape gives the leader no target, so the one it started with, none, is still there.
        EXPECT_EQ(s.Target(), nullptr) << "the leader keeps the target it had";
    }
}

// --- sources of tasks ---

TEST(AiBrainTasks, StartAsksForStoneOrGoldOnlyWhenThereAreNodes) {
    {
        // Without any node, Start leaves the brain idle.
        AiScene s;
        s.Step();
        EXPECT_FALSE(s.brain->HasTaskInProgress());
        EXPECT_TRUE(s.brain->tasks.empty());
    }
    std::set<BF> asked;
    // Start picks stone or gold at random, so one world shows just one of them; twenty fixed seeds
    // together have to show both.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        AiScene s(kIdle, seed);
        Resource* rock = s.Node(ResourceType::Stone, {0, 0, 5});
        // A wood node is there as well, so the absence of wood tasks is not due to a lack of
        // trees.
        s.Node(ResourceType::Wood, {0, 0, 6});
        s.Step();
        ASSERT_TRUE(s.brain->HasTaskInProgress());
        if (s.InProgress() == BF::GatheringStone) {
            EXPECT_EQ(s.Target(), rock->transform());
            asked.insert(BF::GatheringStone);
        } else {
            // Gold finds no vein and draws afresh at once.
            EXPECT_EQ(s.Prev(), BF::GatheringGold);
            EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::Escape});
            asked.insert(BF::GatheringGold);
        }
    }
    EXPECT_EQ(asked, (std::set<BF>{BF::GatheringStone, BF::GatheringGold})) << "never wood";
}

TEST(AiBrainTasks, GatheringPushesDoNothingWithoutNodesButAttackPlayerStillComes) {
    AiScene s;
    // Needed for the last push: without a player, AttackPlayer throws.
    s.Player();
    s.Step();
    // An empty node list turns these pushes into nothing, without a failure. A list that holds a
    // missing node throws instead.
    for (BF kind : {BF::GatheringStone, BF::GatheringGold, BF::GatheringWood}) s.brain->AddHighPriorityTask(kind);
    EXPECT_TRUE(s.brain->tasks.empty());
    s.brain->AddHighPriorityTask(BF::AttackPlayer);
    EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::AttackPlayer});
}

TEST(AiBrainTasks, EveryHitOnTheLeaderPutsAnotherAttackPlayerInFront) {
    AiScene s;
    PlayerMovement* player = s.Player();
    s.Node(ResourceType::Stone, {0, 0, 5});
    s.Step();
    // The stone node made Start ask for a task of its own; clearing it lets the counts below begin
    // from one known entry.
    s.brain->tasks.clear();
    s.brain->AddHighPriorityTask(BF::GatheringStone);
    for (size_t hit = 1; hit <= 3; ++hit) {
        s.leader->TakeDamage(5);
        // Hits are not merged: after the third the list is three AttackPlayer entries with the
        // gathering still behind them.
        ASSERT_EQ(s.brain->tasks.size(), 1 + hit);
        for (size_t k = 0; k < hit; ++k) EXPECT_EQ(s.brain->tasks[k].behaviourFunctions, BF::AttackPlayer);
        EXPECT_EQ(s.brain->tasks.back().behaviourFunctions, BF::GatheringStone);
        EXPECT_EQ(s.InProgress(), BF::AttackPlayer);
        EXPECT_EQ(s.Target(), player->transform());
        EXPECT_FLOAT_EQ(s.Stop(), 0.35f);
    }
}

TEST(AiBrainTasks, TaskDoneEndsTheTaskAndDrawsWithTheFinishedBehaviourAsPrevious) {
    AiScene s({BF::Build, BF::GatheringStone, BF::Escape});
    Resource* rock = s.Node(ResourceType::Stone, {0, 0, 5});
    PurchaseAble done;
    done.done = true;
    s.Own({done});
    s.Step();
    // Puts stone in progress whichever of stone and gold Start picked.
    s.brain->AddHighPriorityTask(BF::GatheringStone);
    ASSERT_EQ(s.Target(), rock->transform());
    // Stone (1) just finished, so only index 0, Build, can follow.
    s.brain->TaskDone();
    EXPECT_EQ(s.Prev(), BF::GatheringStone);
    // Finishing a task empties the list as well, so the drawn task stands alone.
    EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::Build});
    EXPECT_EQ(s.InProgress(), BF::Build);
}

TEST(AiBrainTasks, ThePlayersDeathEndsTheTaskAndAFreshDrawFollows) {
    AiScene s;
    PlayerMovement* player = s.Player();
    s.Step();
    s.brain->AddHighPriorityTask(BF::AttackPlayer);
    // A new task gets a new id even when it repeats a behaviour, so the id shows that a draw took
    // place.
    const uint64_t before = s.brain->inProgressTask.id;
    player->TakeDamage(1000);
    ASSERT_TRUE(player->dead);
    EXPECT_NE(s.brain->inProgressTask.id, before);
    EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::Escape});
}

// --- behaviours ---

TEST(AiBrainHireCatapult, ZeroGoldPushesGoldWhichDrawsAfreshAndEmptiesTheList) {
    AiScene s;
    Resource* vein = s.Node(ResourceType::Gold, {0, 0, 9});
    s.Node(ResourceType::Stone, {0, 0, 5});
    s.MakeCatapult(0, false);
    s.Step();
    s.pack->golds = 0;
    // Drops what Start asked for, so that the outcome below comes from HireCatapult alone.
    s.brain->tasks.clear();
    s.brain->AddHighPriorityTask(BF::HireCatapult);
    // Gold targeted the vein, then the fresh draw with reset dropped HireCatapult too.
    EXPECT_EQ(s.Target(), vein->transform());
    // Escape, drawn last, changes neither the target nor the stopping distance, so both still show
    // the visit to gold.
    EXPECT_FLOAT_EQ(s.Stop(), 1.1f);
    EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::Escape});
    EXPECT_EQ(s.Prev(), BF::GatheringGold);
}

// Team 1 is the AI. Of the four combinations, only an active catapult of that team is refused; an
// inactive one of its own is still worth going to.
TEST(AiBrainHireCatapult, WithGoldTheLeaderGoesToAnyCatapultButItsOwnActiveOne) {
    struct Case {
        int team;
        bool active;
        bool targeted;
    };
    for (Case c : {Case{0, false, true}, Case{1, false, true}, Case{0, true, true}, Case{1, true, false}}) {
        AiScene s;
        Catapult* cat = s.MakeCatapult(c.team, c.active);
        s.pack->golds = 81;
        s.Step();
        s.brain->AddHighPriorityTask(BF::HireCatapult);
        if (c.targeted) {
            EXPECT_EQ(s.Target(), cat->transform()) << c.team << c.active;
            EXPECT_FLOAT_EQ(s.Stop(), 0.5f);
            EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::HireCatapult});
        } else {
            EXPECT_EQ(s.Target(), nullptr);
            EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::Escape}) << "the AI owns it already: draw afresh";
        }
    }
}

TEST(AiBrainHireCatapult, EightyGoldIsNotEnough) {
    AiScene s;
    // Needed because gathering pushes are ignored while the level has no nodes.
    s.Node(ResourceType::Gold, {0, 0, 9});
    s.MakeCatapult(0, false);
    s.pack->golds = 80;
    s.Step();
    s.brain->tasks.clear();
    s.brain->AddHighPriorityTask(BF::HireCatapult);
    EXPECT_EQ(s.Prev(), BF::GatheringGold);
}

TEST(AiBrainBuild, ShortOfMaterialsPushesGatheringInFrontOtherwiseGoesToTheSite) {
    struct Case {
        int stones, woods;
        BF front;
        bool toSite;
    };
    // The stage needs 4 stones (1 received) and 3 woods.
    for (Case c : {Case{2, 5, BF::GatheringStone, false}, Case{3, 5, BF::Build, true},
                   Case{3, 2, BF::GatheringWood, false}}) {
        // Three stones and three woods are missing. Two stones fall short, so stone goes in front;
        // three stones and five woods suffice; three stones and two woods put wood in front.
        AiScene s;
        Resource* rock = s.Node(ResourceType::Stone, {0, 0, 5});
        Resource* tree = s.Node(ResourceType::Wood, {0, 0, 6});
        PurchaseAble done;
        done.done = true;
        // The finished building comes first in the list, so the brain has to pass it over to reach
        // the site.
        s.Own({done});
        Building* site = s.Own({StageNeeding(4, 1, 3, 0)});
        s.Step();
        s.brain->tasks.clear();
        s.pack->stones = c.stones;
        s.pack->woods = c.woods;
        s.brain->AddHighPriorityTask(BF::Build);
        EXPECT_EQ(s.Tasks().front(), c.front) << c.stones << " stones, " << c.woods << " woods";
        // Build is kept behind the gathering task and not replaced by it.
        EXPECT_EQ(s.Tasks().back(), BF::Build);
        EXPECT_EQ(FieldOf<Ref<Building>>(s.brain, "m_targetedBuilding").get(), site);
        if (c.toSite) {
            EXPECT_EQ(s.Target(), site->transform());
            EXPECT_FLOAT_EQ(s.Stop(), 0.5f);
        } else {
            EXPECT_EQ(s.brain->tasks.size(), 2u);
            EXPECT_EQ(s.Target(), c.front == BF::GatheringStone ? rock->transform() : tree->transform());
            EXPECT_FLOAT_EQ(s.Stop(), c.front == BF::GatheringStone ? 1.1f : 0.5f);
        }
    }
}

TEST(AiBrainBuild, EverythingBuiltKeepsTheTaskAndTheTarget) {
    AiScene s;
    Resource* rock = s.Node(ResourceType::Stone, {0, 0, 5});
    PurchaseAble done;
    done.done = true;
    s.Own({done});
    s.Step();
    // Gives the leader a known target, so that the check below can tell keeping it from clearing
    // it.
    s.brain->AddHighPriorityTask(BF::GatheringStone);
    s.brain->AddHighPriorityTask(BF::Build);
    EXPECT_EQ(s.InProgress(), BF::Build);
    EXPECT_EQ(s.Target(), rock->transform());
}

TEST(AiBrainBehaviours, GatheringTakesTheFirstActiveNodeOfItsKindOrDrawsAfresh) {
    AiScene s;
    // Two nodes stand before the right one: a stone node that is inactive and an active node of
    // another kind.
    s.Node(ResourceType::Stone, {0, 0, 4}, false);
    s.Node(ResourceType::Wood, {0, 0, 5});
    Resource* second = s.Node(ResourceType::Stone, {0, 0, 6});
    s.Step();
    s.brain->tasks.clear();
    s.brain->AddHighPriorityTask(BF::GatheringStone);
    EXPECT_EQ(s.Target(), second->transform());
    EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::GatheringStone});
    // Nodes are still listed, but none is active stone any more, so the push leads to a draw where
    // an empty list would have been ignored.
    second->active = false;
    s.brain->AddHighPriorityTask(BF::GatheringStone);
    EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::Escape});
}

TEST(AiBrainBehaviours, AttackOnBuildingsTakesTheFirstStandingOneOrDrawsAfresh) {
    AiScene s;
    s.Players(false);
    Building* standing = s.Players(true, {5, 0, -20});
    s.Step();
    s.brain->AddHighPriorityTask(BF::AttackPlayerBuildings);
    EXPECT_EQ(s.Target(), standing->transform());
    EXPECT_FLOAT_EQ(s.Stop(), 1.5f);
    // Undoing the stage makes the building count as not standing, and the other one never stood.
    standing->upgrades[0].done = false;
    s.brain->AddHighPriorityTask(BF::AttackPlayerBuildings);
    EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::Escape});
}

// --- timers ---

TEST(AiBrainTimers, NothingHappensBeforeTheStartOrAfterAWinButALossDoesNotStopTheBrain) {
    AiScene s;
    s.Step();
    s.StepSeconds(10);
    EXPECT_FALSE(s.brain->HasTaskInProgress());
    // The match is both started and won here, so it is the win that holds the brain back.
    s.match->won = true;
    s.Start();
    s.StepSeconds(10);
    EXPECT_FALSE(s.brain->HasTaskInProgress());
    s.match->won = false;
    s.match->lost = true;
    // One frame is enough, because the waiting timers are due as soon as the brain may run.
    s.Step();
    EXPECT_EQ(s.Tasks(), std::vector<BF>{BF::Escape});
}

TEST(AiBrainTimers, TheStuckCheckCutsAnAttackOnBuildingsShortButTheSevenSecondTimerSparesIt) {
    AiScene s;
    // The leader stands at the building it attacks, within 7.5 of the origin.
    Building* target = s.Players(true, {3, 0, 1});
    // Three from the origin, where the remembered position begins, so the first check already
    // finds the leader stuck. The building is 1 away, within the stopping distance of 1.5, so the
    // leader has no reason to walk off later.
    s.leaderObj->transform()->SetPosition({3, 0, 0});
    s.Step();
    s.Start();
    s.Step();  // both timers are due in the first frame of the match
    EXPECT_EQ(s.InProgress(), BF::Escape);
    s.brain->AddHighPriorityTask(BF::AttackPlayerBuildings);
    ASSERT_EQ(s.Target(), target->transform());
    s.StepSeconds(7.5f);  // the 7-second timer ran and let the attack be
    EXPECT_EQ(s.InProgress(), BF::AttackPlayerBuildings);
    // Together this makes 8.5 seconds: the stuck check comes round between 7.5 and 8.5 seconds
    // after the last one, later than the 7-second timer.
    s.StepSeconds(1.0f);  // the stuck check ran
    EXPECT_EQ(s.InProgress(), BF::Escape);
}

TEST(AiBrainTimers, ALeaderThatMovedFarEnoughIsNotStuck) {
    AiScene s;
    s.Players(true);
    s.leaderObj->transform()->SetPosition({20, 0, 0});
    s.Step();
    s.Start();
    s.Step();  // the check looked at the origin, 20 away; the timer drew afresh
    s.brain->AddHighPriorityTask(BF::AttackPlayerBuildings);
    // The first check remembered x = 20, so this jump of 8 is just over the 7.5 under which the
    // leader counts as stuck.
    s.leaderObj->transform()->SetPosition({28, 0, 0});
    // Long enough for both the 7-second timer and the stuck check to come round.
    s.StepSeconds(9);
    EXPECT_EQ(s.InProgress(), BF::AttackPlayerBuildings);
}

TEST(AiBrainTimers, EverySevenSecondsAnotherTaskIsDrawn) {
    AiScene s({BF::Escape, BF::BuySword, BF::Escape});
    // Far enough from the origin that the stuck check does not draw a task of its own.
    s.leaderObj->transform()->SetPosition({20, 0, 0});
    s.Step();
    s.Start();
    s.Step();
    EXPECT_EQ(s.InProgress(), BF::BuySword);
    EXPECT_FLOAT_EQ(s.TimeToChange(), 7.0f);
    // The id is compared because the next draw may land on BuySword again.
    const uint64_t first = s.brain->inProgressTask.id;
    s.StepSeconds(6.5f);
    EXPECT_EQ(s.brain->inProgressTask.id, first);
    // Now 7.5 seconds in: past the timer, but before the next stuck check, so the new task comes
    // from the timer.
    s.StepSeconds(1.0f);
    EXPECT_NE(s.brain->inProgressTask.id, first);
}

// --- failures ---

TEST(AiBrainFailures, FailingBehavioursPassUpToTheCaller) {
    AiScene s;
    // Enough gold to get HireCatapult past its gold check, so that the missing catapult is what
    // fails.
    s.pack->golds = 81;
    s.Step();
    EXPECT_THROW(s.brain->AddHighPriorityTask(BF::HireCatapult), AiBrainFailure) << "no catapult";
    EXPECT_THROW(s.brain->AddHighPriorityTask(BF::AttackPlayer), AiBrainFailure) << "no player";
    // Added after the step, so that Start does not meet the empty reference first.
    s.brain->resources.push_back(Ref<Resource>());
    EXPECT_THROW(s.brain->AddHighPriorityTask(BF::GatheringStone), AiBrainFailure) << "missing node";
}

TEST(AiBrainFailures, TaskDoneFallsBackToADrawWithoutResetAndThenPassesTheFailureOn) {
    // Index 0 attacks the player, and there is none.
    AiScene s({BF::AttackPlayer, BF::Escape});
    s.Step();
    // Escape sits in the last position and cannot be drawn, but it can be pushed, which gives
    // TaskDone a task to finish.
    s.brain->AddHighPriorityTask(BF::Escape);
    // Both draws, the one with reset and the one without, land on index 0 and fail; only the
    // second failure reaches the caller.
    EXPECT_THROW(s.brain->TaskDone(), AiBrainFailure);
}

TEST(AiBrainFailures, TheTimerRetriesEveryFrameUntilADrawSucceeds) {
    // Every draw is HireCatapult, and the level has no catapult yet.
    AiScene s({BF::HireCatapult, BF::Escape});
    s.pack->golds = 81;
    s.leaderObj->transform()->SetPosition({20, 0, 0});  // never stuck
    s.Step();
    s.Start();
    // All five frames draw and fail. The failure must not leave Step, and the timer stays due
    // because only a successful draw sets it again.
    s.Step(5);
    EXPECT_LE(s.TimeToChange(), 0.0f);
    Catapult* cat = s.MakeCatapult(0, false);
    s.Step();
    EXPECT_FLOAT_EQ(s.TimeToChange(), 7.0f);
    EXPECT_EQ(s.Target(), cat->transform());
}

TEST(AiBrainFailures, AFailedStuckCheckStaysDueAndSkipsTheRestOfTheStep) {
    AiScene s({BF::HireCatapult, BF::Escape});
    s.pack->golds = 81;
    // One unit from the origin, so the check finds the leader stuck and draws, and that draw fails
    // for want of a catapult.
    s.leaderObj->transform()->SetPosition({1, 0, 0});
    s.Step();
    s.Start();
    s.Step(5);
    EXPECT_FLOAT_EQ(s.StuckDelay(), 0.0f);
    // The position is remembered only once the check has succeeded, so it is still the starting
    // one.
    EXPECT_EQ(FieldOf<Vector3>(s.brain, "m_lastPosition"), Vector3(0, 0, 0));
    EXPECT_LT(s.TimeToChange(), 0.0f) << "the timer's step was skipped too";
    s.MakeCatapult(0, false);
    // With a catapult in the level, the stuck check and the timer both get through in this one
    // frame.
    s.Step();
    EXPECT_GT(s.StuckDelay(), 0.0f);
    EXPECT_FLOAT_EQ(s.TimeToChange(), 7.0f);
}

TEST(AiBrainFailures, DrawsThatKeepDrawingAgainEndAsAFailureInsteadOfOverflowing) {
    // Every draw is gold, which draws again at once: without a limit this never ends.
    AiScene s({BF::GatheringGold, BF::GatheringGold, BF::Escape});
    s.Node(ResourceType::Gold, {0, 0, 9});
    // With a node present Start asks for stone or gold, and both end in the same repeated draws,
    // so this step also needs the brain to keep that failure inside the frame.
    s.Step();
    EXPECT_THROW(s.brain->NewTask(true, BF::Build), AiBrainFailure);
}

TEST(AiBrainFailures, AttemptHandsTheReasonBackAndLetsNothingThrough) {
    AiScene s;
    s.pack->golds = 81;
    s.Step();
    // Attempt runs the call and turns an AiBrainFailure into an outcome carrying its text; without
    // a failure, ok() is true.
    const AiOutcome failed = AiBrain::Attempt([&] { s.brain->AddHighPriorityTask(BF::HireCatapult); });
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure, "no catapult in the level");
    EXPECT_TRUE(AiBrain::Attempt([&] { s.brain->AddHighPriorityTask(BF::Escape); }).ok());
}

// Callers in other components drop a brain's failure and finish their own work.
TEST(AiBrainFailures, CallersFinishTheirOwnWorkWhenTheBrainFails) {
    // Each case runs the caller against a brain whose draws all fail and says whether the
    // caller's own work was done.
    struct Case {
        const char* caller;
        bool (*run)(AiScene&);
    };
    // The lambdas capture nothing, which lets them convert to plain function pointers; the scene
    // comes in as an argument.
    const Case cases[] = {
        {"a hit on the leader still costs health (no player to attack)",
         [](AiScene& s) {
             s.leader->TakeDamage(30);
             // Full health of 100 less 30.
             return FieldOf<Ref<HealthBar>>(s.leader, "_heathSlider")->healthSlider->value() == 70.0f;
         }},
        {"the player's death still happens (no catapult for the next draw)",
         [](AiScene& s) {
             // Past the gold check, so the draw that follows the death fails on the missing
             // catapult.
             s.pack->golds = 81;
             PlayerMovement* p = s.Player();
             // Puts a task in progress for the player's death to end.
             s.brain->AddHighPriorityTask(BF::Escape);
             p->Death();
             return p->dead;
         }},
        {"the leader still starts moving (a gathering list entry is missing)",
         [](AiScene& s) {
             // The missing entry makes a gathering request throw at the moment the leader starts.
             s.brain->resources.push_back(Ref<Resource>());
             s.Start();
             s.Step();
             return FieldOf<bool>(s.leader, "m_startFlag");
         }},
    };
    for (const Case& c : cases) {
        // Position 0 of two is the only one drawn, so each draw comes out as HireCatapult. A new
        // scene per case keeps one caller's damage away from the next.
        AiScene s({BF::HireCatapult, BF::Escape});
        s.Step();
        bool done = false;
        EXPECT_NO_THROW(done = c.run(s)) << c.caller;
        EXPECT_TRUE(done) << c.caller;
    }
}

// --- level data ---

TEST(AiBrainLevelData, AMenuOfFewerThanTwoEntriesIsRejectedAtLoad) {
    // The menu is left out, empty, or holds one entry. As the last position is not drawn, fewer
    // than two entries leave nothing to draw. Each text begins with a comma because it is joined
    // on after the component's type.
    for (const char* menu : {"", R"(, "functions": [])", R"(, "functions": ["Build"])"}) {
        auto errors =
            LoadErrors(std::string(R"({"objects": [{"id": "leader", "name": "Leader", "components": [{"type": "AiBrain")") +
                       menu + "}]}]}");
        // Stops here if the count is wrong, since the lines below read errors[0].
        ASSERT_EQ(errors.size(), 1u) << menu;
        EXPECT_NE(errors[0].find("AiBrain > functions"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("at least two entries"), std::string::npos) << errors[0];
    }
    // Two entries are the smallest menu accepted.
    EXPECT_TRUE(LoadErrors(R"({"objects": [{"components": [{"type": "AiBrain", "functions": ["Build", "Escape"]}]}]})")
                    .empty());
}

}  // namespace

}  // namespace ai_brain_test
