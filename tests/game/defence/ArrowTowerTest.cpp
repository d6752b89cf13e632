/*
 * Checks how an arrow tower picks a target, fires, is destroyed and restores itself, and how its
 * arrows fly and hurt characters. TowerScene holds one tower with a health bar and countdown text,
 * plus characters that tests move in and out of range with Place. Targeting depends on trigger
 * contacts, so Place also steps the scene until they are noticed. Results are read from log lines,
 * live arrows, interface values and the probe's counters. The last tests use arrows without a
 * tower, and a bare tower that must fail to load.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/characters/EnemyController.h"
#include "game/characters/HealthBar.h"
#include "game/characters/PlayerMovement.h"
#include "game/defence/ArrowProjectile.h"
#include "game/defence/ArrowTower.h"
#include "game/defence/ArrowTower2.h"
#include "game/economy/Collector.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace arrow_tower_test {

// Counts the tower's hooks.
class ArrowTowerTestProbe : public Component {
public:
    int deaths = 0, resets = 0;
    void Died() { ++deaths; }
    void Reset() { ++resets; }
    static void Describe(TypeBuilder<ArrowTowerTestProbe>& t) {
        // The names registered here are the ones the tower's onDeath and onBeingReset hooks use to
        // call the probe.
        t.Method("Died", &ArrowTowerTestProbe::Died);
        t.Method("Reset", &ArrowTowerTestProbe::Reset);
    }
};
STONEWOOD_COMPONENT(ArrowTowerTestProbe, "ArrowTowerTestProbe");

namespace {

const std::map<std::string, std::string> kTemplates = {
    {"templates/atArrow", R"({"name": "Arrow", "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.2}, {"type": "ArrowProjectile", "speed": 10}]})"}};

// The cast is unchecked, so F must be exactly the field's type. The returned reference points into
// the component, so a test can also write private fields through it.
template <class F>
F& FieldOf(Component* c, const std::string& name) {
    for (const FieldInfo* f : c->type()->AllFields())
        if (f->name == name) return *static_cast<F*>(f->access(static_cast<void*>(c)));
    throw std::runtime_error("no field " + name);
}

// Starts at x = 50, far outside the tower's range of 5. Team 0 makes it a friend, since the tower
// is on side 0.
std::string Enemy(const std::string& id, int team) {
    return R"({"id": ")" + id + R"(", "position": [50, 0, 0], "components": [
        {"type": "SphereCollider", "radius": 0.5}, {"type": "Collector", "teamId": )" + std::to_string(team) + "}]}";
}

// A side-0 tower at the origin with a range of 5, two enemies and a friend parked far away.
struct TowerScene {
    SceneFixture f;
    // The bar starts at 30 while the tower's health is 100 by default, so a later reading of 100
    // proves that the tower updated it. The launch point is a child three units up, which lets it
    // turn apart from the tower.
    explicit TowerScene(bool hired, int health = 100)
        : f(R"({"objects": [
          {"id": "probe", "components": [{"type": "ArrowTowerTestProbe"}]},
          {"id": "hb", "components": [{"type": "Slider", "maxValue": 100, "value": 30},
                                      {"type": "HealthBar", "healthSlider": "#hb:Slider"}]},
          {"id": "count", "components": [{"type": "Text"}]},
          {"id": "tower", "components": [
            {"type": "SphereCollider", "isTrigger": true, "radius": 5},
            {"type": "ArrowTower", "_attackRange": 5},
            {"type": "ArrowTower2", "hired": )" + std::string(hired ? "true" : "false") + R"(, "teamId": 0, "health": )" +
                std::to_string(health) + R"(,
             "healthBar": "#hb:HealthBar", "countDownTimer": "#count:Text", "counterObj": "#count",
             "_projectilePrefab": "templates/atArrow", "_firingTransform": "#tower.top",
             "onDeath": [{"call": "#probe:ArrowTowerTestProbe.Died"}],
             "onBeingReset": [{"call": "#probe:ArrowTowerTestProbe.Reset"}]}],
            "children": [{"id": "tower.top", "position": [0, 3, 0]}]},
          )" + Enemy("e1", 1) + ", " + Enemy("e2", 1) + ", " + Enemy("friend", 0) + "]}",
            1, kTemplates) {}

    ArrowTower2* tower() { return f.Get<ArrowTower2>("tower"); }
    ArrowTowerTestProbe* probe() { return f.Get<ArrowTowerTestProbe>("probe"); }
    void Place(const std::string& id, const Vector3& at) {
        f.Obj(id)->transform()->SetPosition(at);
        f.Step(3);  // at least one physics step
    }
    Transform* Target() { return tower()->target(); }
    int Arrows() { return static_cast<int>(f.world.FindObjectsOfType<ArrowProjectile>().size()); }
    // The log is not cleared in these tests, so this is the number of shots since the scene began,
    // while Arrows counts the projectiles that exist now.
    int FiringLines() {
        int n = 0;
        for (const LogLine& l : f.world.log.Lines()) n += l.text == "Firing arrow" ? 1 : 0;
        return n;
    }
    // Seconds left until a destroyed tower is restored, not the delay between shots.
    float& Remaining() { return FieldOf<float>(tower(), "m_remainedToSpawn"); }
    std::string CountText() { return f.Get<Text>("count")->text; }
};

TEST(ArrowTowerTargeting, TheLatestEnemyToEnterIsTheTargetAndAnyEnemyLeavingClearsIt) {
    // The tower is not hired here, so targeting has to work before anyone owns it.
    TowerScene s(false);
    s.f.Step();
    s.Place("e1", {3, 0, 0});
    EXPECT_EQ(s.Target(), s.f.Obj("e1")->transform());
    s.Place("friend", {0, 0, 3});
    EXPECT_EQ(s.Target(), s.f.Obj("e1")->transform()) << "own side is ignored";
    s.Place("e2", {-3, 0, 0});
    EXPECT_EQ(s.Target(), s.f.Obj("e2")->transform());
    // The target at this moment is e2, yet e1 leaving clears it.
    s.Place("e1", {50, 0, 0});
    EXPECT_EQ(s.Target(), nullptr) << "the second enemy is still in range, but nobody entered again";
    s.Place("friend", {50, 0, 0});
    s.Place("e1", {3, 0, 0});
    EXPECT_EQ(s.Target(), s.f.Obj("e1")->transform());
}

TEST(ArrowTowerFiring, FirstArrowAtOnceThenOnePerSecondOnlyWhileHired) {
    for (bool hired : {false, true}) {
        TowerScene s(hired);
        s.f.Step();
        s.Place("e1", {3, 0, 0});
        // Read before the long wait, so it holds just the shots fired during the three frames of
        // Place.
        const int first = s.FiringLines();
        s.f.StepSeconds(2.5f);
        if (!hired) {
            EXPECT_EQ(s.FiringLines(), 0);
            EXPECT_EQ(s.Arrows(), 0);
            continue;
        }
        EXPECT_EQ(first, 1) << "the delay starts at 0";
        // One shot on entry, then one after each full second: 2.5 s adds two and makes three. The
        // equal arrow count shows that each shot spawned one projectile and that none has gone
        // yet.
        EXPECT_EQ(s.FiringLines(), 3);
        EXPECT_EQ(s.Arrows(), 3);
        // The launch point turned toward the target.
        Transform* top = s.f.Obj("tower.top")->transform();
        // The launch point is at height 3 and the enemy at x = 3 on the ground, so the direction
        // slopes 45 degrees down. Turning around the vertical axis alone would miss the one-degree
        // limit.
        Vector3 to = s.f.Obj("e1")->transform()->position() - top->position();
        EXPECT_LT(Vector3::Angle(top->forward(), to), 1.0f);
    }
}

TEST(ArrowTowerFiring, ADeadTargetIsNeitherTurnedToNorFiredAtAndTheCountdownStandsStill) {
    TowerScene s(true);
    EnemyController* leader = s.f.Obj("e1")->AddComponent<EnemyController>();
    // The tower learns that its target is dead through the collector's leader, which the scene
    // text does not link, so it is set here.
    s.f.Get<Collector>("e1")->enemyController = leader;
    leader->dead = true;
    s.f.Step();
    // Destroying the tower starts the restore countdown; without it there would be no running time
    // to see stand still.
    s.tower()->TakeDamage(100);
    Transform* top = s.f.Obj("tower.top")->transform();
    const Quaternion before = top->rotation();
    s.Place("e1", {3, 0, 0});
    // Read after Place, because the countdown may still run during its frames until the enemy
    // becomes the target.
    const float remaining = s.Remaining();
    s.f.StepSeconds(2);
    EXPECT_EQ(s.FiringLines(), 0);
    EXPECT_EQ(s.Arrows(), 0);
    EXPECT_FLOAT_EQ(Quaternion::Angle(top->rotation(), before), 0);
    EXPECT_FLOAT_EQ(s.Remaining(), remaining);
    leader->dead = false;
    s.f.Step();
    // One frame with a living target is enough for both: the waiting shot is fired and the
    // countdown moves again.
    EXPECT_EQ(s.FiringLines(), 1);
    EXPECT_LT(s.Remaining(), remaining);
}

TEST(ArrowTowerFiring, ADestroyedTowerThatIsStillHiredKeepsShooting) {
    TowerScene s(true);
    s.f.Step();
    s.tower()->Death();
    // Being hired, not being active, is what allows the tower to fire.
    EXPECT_FALSE(s.tower()->active);
    s.Place("e1", {3, 0, 0});
    EXPECT_EQ(s.FiringLines(), 1);
}

TEST(ArrowTowerRestore, AFreshTowerRestoresOnItsFirstFrame) {
    TowerScene s(false, 40);
    s.f.Step();
    // The tower starts at 40 health without having been hit, and its first frame still runs a full
    // restore: health and bar go to 100 and the countdown object is hidden.
    EXPECT_EQ(s.probe()->resets, 1);
    EXPECT_EQ(s.tower()->health, 100);
    EXPECT_FLOAT_EQ(s.f.Get<Slider>("hb")->value(), 100);
    EXPECT_FALSE(s.f.Obj("count")->activeSelf());
    s.f.Step(10);
    // Ten more frames must not restore it again.
    EXPECT_EQ(s.probe()->resets, 1);
}

TEST(ArrowTowerRestore, DestructionCountsSevenSecondsDownShowingSevenThenZero) {
    TowerScene s(false);
    s.f.Step();
    // Activating first gives the later checks meaning: destruction has to clear the flag, and
    // restoring has to leave it cleared.
    s.tower()->Activate();
    s.tower()->TakeDamage(60);
    EXPECT_EQ(s.tower()->health, 40);
    EXPECT_FLOAT_EQ(s.f.Get<Slider>("hb")->value(), 40);
    EXPECT_EQ(s.probe()->deaths, 0);
    s.tower()->TakeDamage(60);
    // The second hit would take 40 down to -20; health stops at 0.
    EXPECT_EQ(s.tower()->health, 0);
    EXPECT_FALSE(s.tower()->active);
    EXPECT_EQ(s.probe()->deaths, 1);
    EXPECT_FLOAT_EQ(s.f.Get<Slider>("hb")->value(), 0);

    std::vector<std::string> shown;
    // The first frame already counted one reset, so the loop waits for the second. The frame limit
    // ends the test if the tower never restores.
    for (int frame = 0; frame < 600 && s.probe()->resets < 2; ++frame) {
        s.f.Step();
        // Texts are kept only while the restore is pending, so the last one is what was shown just
        // before it.
        if (s.probe()->resets < 2) shown.push_back(s.CountText());
    }
    ASSERT_EQ(s.probe()->resets, 2);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "7");
    EXPECT_EQ(shown.back(), "0");
    EXPECT_EQ(s.tower()->health, 100);
    EXPECT_FALSE(s.tower()->active) << "restored, not reactivated";
    EXPECT_FALSE(s.f.Obj("count")->activeSelf());
}

TEST(ArrowTowerRestore, AHitOnADestroyedTowerRestartsTheCountdown) {
    TowerScene s(false);
    s.f.Step();
    s.tower()->TakeDamage(100);
    s.f.StepSeconds(3);
    s.tower()->TakeDamage(5);
    // A hit at zero health runs the death hook again, even one of 5 points.
    EXPECT_EQ(s.probe()->deaths, 2);
    // Three of the seven seconds had passed, so a countdown left alone would stand near 4.
    EXPECT_FLOAT_EQ(s.Remaining(), 7);
}

// --- arrows ---

TEST(ArrowProjectile, FliesStraightAlongItsLaunchForward) {
    // A yaw of 90 degrees turns forward from +z to +x. No speed is given, so the default of 5
    // applies.
    SceneFixture f(R"({"objects": [{"id": "a", "rotation": [0, 90, 0], "components": [{"type": "ArrowProjectile"}]}]})");
    EXPECT_FLOAT_EQ(f.Get<ArrowProjectile>("a")->speed, 5);
    // Sixteen frames of 0.125 s move the arrow 0.625 each, and 16 x 0.625 = 10. Binary floats hold
    // these values exactly, so the steps add no rounding error.
    f.StepSeconds(2, 0.125f);
    EXPECT_EQ(f.Obj("a")->transform()->position(), Vector3(10, 0, 0));
}

TEST(ArrowProjectile, HurtsEveryCharacterItTouchesByTwentyFiveAndFliesOn) {
    SceneFixture f(R"({"objects": [
        {"id": "arrow", "position": [-3, 0, 0], "rotation": [0, 90, 0], "components": [
            {"type": "SphereCollider", "isTrigger": true, "radius": 0.2}, {"type": "ArrowProjectile", "speed": 10}]},
        {"id": "pbar", "components": [{"type": "Slider", "maxValue": 100, "value": 100},
                                      {"type": "HealthBar", "healthSlider": "#pbar:Slider"}]},
        {"id": "ebar", "components": [{"type": "Slider", "maxValue": 100, "value": 100},
                                      {"type": "HealthBar", "healthSlider": "#ebar:Slider"}]},
        {"id": "player", "position": [0, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.4}]},
        {"id": "leader", "position": [3, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.4}]},
        {"id": "bystander", "position": [6, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.4}]}]})");
    PlayerMovement* player = f.Obj("player")->AddComponent<PlayerMovement>();
    // The characters are added in code, so their bars are linked here by field name and not in the
    // scene text.
    FieldOf<Ref<HealthBar>>(player, "_heathSlider") = f.Get<HealthBar>("pbar");
    player->SetEnabled(false);  // its own steps play no part here
    EnemyController* leader = f.Obj("leader")->AddComponent<EnemyController>();
    FieldOf<Ref<HealthBar>>(leader, "_heathSlider") = f.Get<HealthBar>("ebar");
    leader->SetEnabled(false);
    // At speed 10 the arrow moves 0.2 per step, less than the size of the colliders, so it cannot
    // jump over one. In 1.2 s it covers 12 units, from x = -3 to about 9, past all three objects.
    f.StepSeconds(1.2f, 0.02f);
    // The arrow overlaps each character for several steps, but 100 - 25 = 75 shows that a pass
    // hurts once. The bystander has only a collider and no health to lose.
    EXPECT_FLOAT_EQ(f.Get<Slider>("pbar")->value(), 75);
    EXPECT_FLOAT_EQ(f.Get<Slider>("ebar")->value(), 75);
    EXPECT_GT(f.Obj("arrow")->transform()->position().x, 8) << "not stopped by a hit";
}

TEST(ArrowTowerLevelData, TheTowersReferencesAreRequired) {
    // The tower is given no fields at all, and the loader must report each missing reference
    // instead of stopping at the first.
    auto errors = LoadErrors(R"({"objects": [{"id": "t", "components": [{"type": "ArrowTower2"}]}]})");
    std::string all;
    for (auto& e : errors) all += e + "\n";
    for (const char* field : {"healthBar", "countDownTimer", "counterObj", "_projectilePrefab", "_firingTransform"})
        EXPECT_NE(all.find(std::string("> ") + field + ": missing required reference"), std::string::npos) << all;
}

}  // namespace

}  // namespace arrow_tower_test
