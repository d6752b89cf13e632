/*
 * Follows an enemy leader through a whole match: waiting, walking, being hit, dying, reviving and
 * the two ways the match can end. LeaderScene writes a level with ground, a spawn point, a target,
 * a health bar and a counter for each hook, and LeaderFixture loads it and steps once. Tests steer
 * it through the match's flags, SetTarget, TakeDamage and the player's moved flag, then read
 * position, animator state, colliders and hook counts. Timing matters throughout: hits take effect
 * at once, while walking, stopping, healing and reviving need steps.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Slider.h"
#include "game/ai/AiBrain.h"
#include "game/characters/EnemyController.h"
#include "game/characters/HealthBar.h"
#include "game/characters/PlayerMovement.h"
#include "game/match/ScoreManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace enemy_controller_test {

// Counts how often a level hook reached it.
class EnemyControllerTestCounter : public Component {
public:
    int calls = 0;
    void Hit() { ++calls; }
    static void Describe(TypeBuilder<EnemyControllerTestCounter>& t) { t.Method("Hit", &EnemyControllerTestCounter::Hit); }
};
// Registered under the name that the scene text uses both for the component type and in the hook
// calls.
STONEWOOD_COMPONENT(EnemyControllerTestCounter, "EnemyControllerTestCounter");

namespace {

// The three death states carry the names listed in the leader's DeathMotion, and the two
// parameters are those the tests read back to see whether it walks or dances.
const char* kAssets = R"({
  "materials": { "EcRed": { "color": "#E53030" } },
  "controllers": { "EcLeader": {
    "parameters": { "Move": false, "Dance": false },
    "states": { "Idle": { "loop": true }, "DieA": {}, "DieB": {}, "DieC": {} },
    "default": "Idle" } }
})";

// Here the hook's name alone is also the id of its counter object, as there is only one leader.
const char* kHooks[] = {"onTakeDamage", "onDeath", "onBeinRevived", "onShieldingStarts",
                        "onShieldingEnds", "onHealing", "onHealingStops"};

// The extra fields go into the EnemyController entry right after the hooks, so a non-empty text
// has to start with a comma. The leader is turned 90 degrees from its target, which gives the
// turning tests an angle to close.
std::string LeaderScene(const std::string& leaderFields = "") {
    std::string hooks, counters;
    for (const char* h : kHooks) {
        hooks += std::string(", \"") + h + "\": [ { \"call\": \"#" + h + ":EnemyControllerTestCounter.Hit\" } ]";
        counters += std::string(R"(, { "id": ")") + h + R"(", "components": [ { "type": "EnemyControllerTestCounter" } ] })";
    }
    return std::string(R"({ "objects": [
      { "id": "match", "components": [ { "type": "ScoreManager" } ] },
      { "id": "ground", "components": [ { "type": "NavMeshSurface", "size": [40, 0, 40] } ] },
      { "id": "spawn", "position": [6, 0, -6] },
      { "id": "target", "position": [0, 0, 10] },
      { "id": "bar", "components": [ { "type": "Slider", "minValue": 0, "maxValue": 100, "value": 100 },
                                     { "type": "HealthBar", "healthSlider": "#bar:Slider" } ] },
      { "id": "leader", "position": [0, 0, 0], "rotation": [0, 90, 0], "components": [
          { "type": "NavMeshAgent", "speed": 3.5 },
          { "type": "Animator", "controller": "EcLeader" },
          { "type": "AiBrain", "functions": ["Escape", "BuySword"] },
          { "type": "EnemyController", "teamId": 1, "respawnTime": 2, "_teamMaterial": "EcRed",
            "_animator": "#leader:Animator", "_heathSlider": "#bar:HealthBar", "spawnPoint": "#spawn",
            "DeathMotion": ["DieA", "DieB", "DieC"], "bodyParts": ["#leader.body:SphereCollider", "#leader.head:SphereCollider"])") +
           hooks + leaderFields + R"( } ],
        "children": [
          { "id": "leader.body", "components": [ { "type": "SphereCollider", "isTrigger": true, "radius": 0.4 } ] },
          { "id": "leader.head", "position": [0, 1.5, 0], "components": [ { "type": "SphereCollider", "isTrigger": true, "radius": 0.2 } ] }
        ] } )" + counters + "] }";
}

// Drops the height, so that settling onto the ground does not count as walking.
Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

// Returns a copy of a reflected field. V must be the field's exact type, as the cast is not
// checked. An unknown name marks the test as failed but lets it run on with a default value.
template <class V>
V FieldOf(Component* c, const std::string& name) {
    for (const FieldInfo* fi : c->type()->AllFields())
        if (fi->name == name) return *static_cast<V*>(fi->access(c));
    ADD_FAILURE() << "no field " << name;
    return V{};
}

struct LeaderFixture : SceneFixture {
    explicit LeaderFixture(uint64_t seed = 1, const std::string& fields = "")
        : SceneFixture(LeaderScene(fields), seed, {}, kAssets) {
        // One step during setup, so tests begin with the components started.
        Step();
    }
    EnemyController* ec() { return Get<EnemyController>("leader"); }
    NavMeshAgent* agent() { return Get<NavMeshAgent>("leader"); }
    Animator* animator() { return Get<Animator>("leader"); }
    Slider* health() { return Get<Slider>("bar"); }
    ScoreManager* match() { return Get<ScoreManager>("match"); }
    Vector3 pos() { return Obj("leader")->transform()->position(); }
    int Count(const std::string& hook) { return Get<EnemyControllerTestCounter>(hook)->calls; }
    // Takes all counters at once, so that a single comparison shows whether any hook has fired.
    std::map<std::string, int> Counts() {
        std::map<std::string, int> m;
        for (const char* h : kHooks) m[h] = Count(h);
        return m;
    }
    // Not the opposite of BodyTriggers: with one part solid and the other a trigger both return
    // false, so a half-finished switch fails either check.
    bool BodySolid() {
        return !Get<Collider>("leader.body")->isTrigger() && !Get<Collider>("leader.head")->isTrigger();
    }
    bool BodyTriggers() { return Get<Collider>("leader.body")->isTrigger() && Get<Collider>("leader.head")->isTrigger(); }
    // A player character that has not walked yet (its other references do not matter here).
    PlayerMovement* AddPlayer() {
        GameObject* p = world.CreateObject("Player");
        p->transform()->SetPosition({-8, 0, 0});
        return p->AddComponent<PlayerMovement>();
    }
    void Target(float stop = 1.0f) { ec()->SetTarget(Obj("target")->transform(), stop); }
    // Angle between the leader's heading and the direction to the target, on the ground.
    float AngleToTarget() {
        Vector3 to = Obj("target")->transform()->position() - pos();
        to.y = 0;
        Vector3 f = Obj("leader")->transform()->forward();
        f.y = 0;
        return Vector3::Angle(f, to);
    }
};

// --- waiting and walking ---

TEST(EnemyControllerWalking, WaitsForTheMatchThenForThePlayerThenWalksToItsTarget) {
    LeaderFixture f;
    // Having a player in the scene is what makes the leader wait for the first move; without one
    // it sets off as soon as the match starts.
    PlayerMovement* player = f.AddPlayer();
    f.Target();
    float angle0 = f.AngleToTarget();
    f.StepSeconds(1);
    EXPECT_LT(Flat(f.pos()).magnitude(), 0.01f) << "not started";
    EXPECT_FALSE(FieldOf<bool>(f.ec(), "m_startFlag"));
    EXPECT_FLOAT_EQ(f.AngleToTarget(), angle0) << "no turning before the start";

    f.match()->started = true;
    f.StepSeconds(1);
    EXPECT_LT(Flat(f.pos()).magnitude(), 0.01f) << "the player has not moved yet";
    // Turning does not wait for the player. The angle began at about 90 degrees and has closed
    // within a second.
    EXPECT_LT(f.AngleToTarget(), 5) << "but it already turns toward the target";
    EXPECT_FALSE(f.animator()->GetBool("Move"));

    player->moved = true;
    f.StepSeconds(1);
    EXPECT_GT(f.pos().z, 1.0f);
    EXPECT_TRUE(f.animator()->GetBool("Move"));
    EXPECT_FALSE(f.agent()->isStopped);

    // Six seconds of walking at 3.5 could cover 21, more than twice the distance of 10, so the
    // leader must have arrived and stopped.
    f.StepSeconds(5);
    EXPECT_LE(Vector3::Distance(f.pos(), f.Obj("target")->transform()->position()), 1.1f);

    // Within the stopping distance it stands, and keeps facing a target that moves around it.
    f.Obj("target")->transform()->SetPosition({f.pos().x + 0.5f, f.pos().y, f.pos().z});
    f.StepSeconds(1);
    EXPECT_FALSE(f.animator()->GetBool("Move")) << "stands within the stopping distance";
    EXPECT_LT(f.AngleToTarget(), 5);
}

TEST(EnemyControllerWalking, FirstTaskIsAskedOnceAtTheStartOnlyWithoutATarget) {
    {
        LeaderFixture f;
        f.StepSeconds(0.5f);
        EXPECT_FALSE(FieldOf<bool>(f.ec(), "m_startFlag"));
        f.match()->started = true;
        f.Step();
        EXPECT_TRUE(FieldOf<bool>(f.ec(), "m_startFlag"));
    }
    {
        LeaderFixture f;
        // The target is set before the match starts, so the leader has no need to ask the brain
        // for a first task.
        f.Target();
        f.match()->started = true;
        f.Step(3);
        EXPECT_FALSE(FieldOf<bool>(f.ec(), "m_startFlag")) << "a target was already set";
    }
}

TEST(EnemyControllerWalking, SetTargetSetsTheStoppingDistance) {
    LeaderFixture f;
    f.match()->started = true;
    f.Target(4.0f);
    EXPECT_FLOAT_EQ(f.agent()->stoppingDistance, 4.0f);
    f.StepSeconds(6);
    float d = Vector3::Distance(f.pos(), f.Obj("target")->transform()->position());
    EXPECT_LE(d, 4.1f);
    // The lower bound shows that the leader really stopped early at about 4 and did not just pass
    // through on its way in.
    EXPECT_GT(d, 3.0f);
    // Same target with a smaller distance: a leader that is already standing has to set off again.
    f.Target(1.0f);
    f.StepSeconds(4);
    EXPECT_LE(Vector3::Distance(f.pos(), f.Obj("target")->transform()->position()), 1.1f);
}

// --- hits, death, revival ---

TEST(EnemyControllerHits, AcceptedHitsLowerHealthWithoutArmour) {
    LeaderFixture f;
    // Even without any loss of health the hit restarts the 3-second healing delay and shows the
    // bar for 3 seconds.
    f.ec()->TakeDamage(0);
    EXPECT_EQ(f.Count("onTakeDamage"), 1) << "a hit of 0 still counts";
    EXPECT_FLOAT_EQ(FieldOf<float>(f.ec(), "m_sinceTookDamage"), 3);
    EXPECT_FLOAT_EQ(FieldOf<float>(f.Get<HealthBar>("bar"), "m_showTime"), 3);
    // The full 35 comes off, 100 - 35 = 65.
    f.ec()->TakeDamage(35);
    EXPECT_FLOAT_EQ(f.health()->value(), 65);
    EXPECT_FALSE(f.ec()->dead);
}

TEST(EnemyControllerHits, HitsWhileShieldedOrDeadChangeNothing) {
    for (bool shielded : {true, false}) {
        LeaderFixture f;
        if (shielded) {
            f.ec()->Shield();
        } else {
            f.ec()->TakeDamage(100);
            ASSERT_TRUE(f.ec()->dead);
        }
        // This step lets the per-frame work after the shield or the death happen first. None
        // follows between the two snapshots, so whatever differs can only come from the hit.
        f.Step();
        auto before = f.Counts();
        float health = f.health()->value();
        float delay = FieldOf<float>(f.ec(), "m_sinceTookDamage");
        f.ec()->TakeDamage(30);
        EXPECT_EQ(f.Counts(), before) << (shielded ? "shielded" : "dead");
        EXPECT_FLOAT_EQ(f.health()->value(), health);
        EXPECT_FLOAT_EQ(FieldOf<float>(f.ec(), "m_sinceTookDamage"), delay);
    }
}

TEST(EnemyControllerHits, DeathTurnsTheBodySolidAndRevivalRestoresIt) {
    LeaderFixture f;
    f.match()->started = true;
    EXPECT_TRUE(f.BodyTriggers());
    f.ec()->TakeDamage(100);
    EXPECT_TRUE(f.ec()->dead);
    EXPECT_TRUE(f.BodySolid());
    EXPECT_EQ(f.Count("onDeath"), 1);
    EXPECT_TRUE(f.animator()->IsInState("DieA") || f.animator()->IsInState("DieB"));
    // The body and the animation change inside TakeDamage, but the agent is stopped only in the
    // next frame.
    f.Step();
    EXPECT_TRUE(f.agent()->isStopped);
    int stops = f.Count("onHealingStops");
    f.Step(3);
    EXPECT_EQ(f.Count("onHealingStops"), stops + 3) << "dead: the stop hook every frame";

    // Just past the respawn time of 2 seconds. The position checks that follow are those of the
    // spawn point, 6 and -6.
    f.StepSeconds(2.0f);
    EXPECT_FALSE(f.ec()->dead);
    EXPECT_TRUE(f.BodyTriggers());
    EXPECT_NEAR(f.pos().x, 6, 0.05);
    EXPECT_NEAR(f.pos().z, -6, 0.05);
    EXPECT_FLOAT_EQ(f.health()->value(), 100);
    EXPECT_TRUE(f.animator()->IsInState("Idle"));
    EXPECT_EQ(f.Count("onShieldingStarts"), 1);
    EXPECT_EQ(f.Count("onBeinRevived"), 1);

    // Revival puts up a shield by itself, so this hit is ignored, while the same hit after 5.1
    // seconds takes the health from 100 to 50.
    f.ec()->TakeDamage(50);
    EXPECT_FLOAT_EQ(f.health()->value(), 100) << "shielded for 5 seconds";
    f.StepSeconds(5.1f);
    EXPECT_EQ(f.Count("onShieldingEnds"), 1);
    f.ec()->TakeDamage(50);
    EXPECT_FLOAT_EQ(f.health()->value(), 50);
}

TEST(EnemyControllerHits, TheLastDeathStateIsNeverDrawn) {
    std::map<std::string, int> seen;
    // The death state is chosen at random, so twenty seeds are tried; a fair draw over all three
    // states would almost surely show DieC at least once.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        LeaderFixture f(seed);
        f.ec()->TakeDamage(100);
        seen[f.animator()->currentStateName()]++;
    }
    EXPECT_EQ(seen.count("DieC"), 0u);
    // Guards against an empty result: without it the test would also pass if no death state were
    // ever entered.
    EXPECT_GT(seen["DieA"] + seen["DieB"], 0);
}

TEST(EnemyControllerHits, HealingStartsAfterThreeQuietSeconds) {
    LeaderFixture f;
    f.ec()->TakeDamage(40);
    f.StepSeconds(2.9f);
    EXPECT_EQ(f.Count("onHealing"), 0);
    EXPECT_FLOAT_EQ(f.health()->value(), 60);
    // 3.1 seconds after the hit. Together with the check at 2.9 this brackets the delay of 3.
    f.StepSeconds(0.2f);
    EXPECT_GT(f.Count("onHealing"), 0);
    EXPECT_GT(f.health()->value(), 60);
}

// --- match end ---

TEST(EnemyControllerMatchEnd, AfterThePlayersWinTheLeaderDiesForGood) {
    {
        LeaderFixture f;
        f.match()->started = true;
        f.match()->won = true;
        // The win alone kills the leader in the next frame, with no hit involved.
        f.Step();
        EXPECT_TRUE(f.ec()->dead);
        EXPECT_EQ(f.Count("onDeath"), 1);
        EXPECT_TRUE(f.agent()->isStopped);
        // Five times the respawn time, so a revival that was merely delayed would show up.
        f.StepSeconds(10);
        EXPECT_TRUE(f.ec()->dead);
        EXPECT_EQ(f.Count("onDeath"), 1);
        EXPECT_EQ(f.Count("onBeinRevived"), 0);
        EXPECT_TRUE(f.BodySolid());
    }
    {
        // Already dead and waiting to revive when the player wins: it never revives.
        LeaderFixture f;
        f.ec()->TakeDamage(100);
        // Halfway through the 2 seconds of waiting, so the win arrives while a revival is still
        // pending.
        f.StepSeconds(1);
        f.match()->won = true;
        f.StepSeconds(5);
        EXPECT_TRUE(f.ec()->dead);
        EXPECT_EQ(f.Count("onBeinRevived"), 0);
        EXPECT_EQ(f.Count("onDeath"), 1);
        int stops = f.Count("onHealingStops");
        f.Step(5);
        // A leader that is merely dead fires this hook every frame; after the win even that ends.
        EXPECT_EQ(f.Count("onHealingStops"), stops) << "no healing step at all after the win";
    }
}

TEST(EnemyControllerMatchEnd, AfterThePlayersLossTheLeaderDancesAndStillHeals) {
    LeaderFixture f;
    f.match()->started = true;
    f.Target();
    f.StepSeconds(0.5f);
    f.ec()->TakeDamage(30);
    f.match()->lost = true;
    f.StepSeconds(1);  // the agent brakes
    Vector3 at = f.pos();
    // The hit is now 5 seconds old, so healing has been running for about 2 seconds and the health
    // must be above the 70 it was left with.
    f.StepSeconds(4);
    EXPECT_TRUE(f.animator()->GetBool("Dance"));
    EXPECT_TRUE(f.agent()->isStopped);
    // Measured from where it stood after braking, so the way it slid while slowing down does not
    // count against it.
    EXPECT_LT(Vector3::Distance(f.pos(), at), 0.2f);
    EXPECT_GT(f.health()->value(), 70);
}

// The brain's task list is still a skeleton; enable once AddHighPriorityTask inserts tasks.
TEST(EnemyControllerHits, EveryAcceptedHitQueuesAnAttackOnThePlayer) {
    LeaderFixture f;
    f.ec()->TakeDamage(0);
    ASSERT_TRUE(AiBrain::Instance);
    ASSERT_FALSE(AiBrain::Instance->tasks.empty());
    EXPECT_EQ(AiBrain::Instance->tasks.front().behaviourFunctions, BehaviourFunctions::AttackPlayer);
}

TEST(EnemyControllerLevelData, RequiredReferencesAreReportedAtLoad) {
    auto errors = LoadErrors(R"({ "objects": [ { "id": "e", "components": [ { "type": "EnemyController" } ] } ] })");
    std::string all;
    // The messages are joined because the test cares only that each field is named somewhere, not
    // in which order or in how many errors.
    for (auto& e : errors) all += e + "\n";
    for (const char* field : {"_heathSlider", "_animator", "spawnPoint"})
        EXPECT_NE(all.find(field), std::string::npos) << field << " in:\n" << all;
}

}  // namespace

}  // namespace enemy_controller_test
