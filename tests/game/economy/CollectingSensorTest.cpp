/*
 * Checks the CollectingSensor in a small simulated scene: which targets it takes and drops, how
 * far it reaches, how often it acts and when it stands still. A Rig loads a hero and a sensor from
 * generated scene text, then adds enemies and structures in code. Tests step the world in fixed
 * frames and read public counters, a probe component that receives messages, and internal sensor
 * fields reached by name through reflection. The sensor finds targets through a trigger volume
 * that it switches on and off, so some tests first wait for a suitable stretch of that cycle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeBuilder.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/Building.h"
#include "game/construction/PurchaseAble.h"
#include "game/defence/ArrowTower2.h"
#include "game/defence/Catapult.h"
#include "game/economy/CollectingSensor.h"
#include "game/economy/Collector.h"
#include "game/economy/Resource.h"
#include "game/economy/ToolManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace collecting_sensor_test {

namespace {

// A power of two, so a float holds the step and its small multiples exactly and 64 frames make one
// second without drift.
constexpr float kDt = 1.0f / 64;

// Counts tool requests (through the ToolManager's hooks) and the "TakeDamage" messages an
// object receives.
class CollectingSensorTestProbe : public Component {
public:
    int pickAxe = 0, axe = 0, sword = 0;
    // lastDamage says something only once hits is above zero, as zero is also its starting value.
    int hits = 0, lastDamage = 0;
    void PickAxe() { ++pickAxe; }
    void Axe() { ++axe; }
    void Sword() { ++sword; }
    void TakeDamage(int damage) {
        ++hits;
        lastDamage = damage;
    }
    // Registration makes the methods reachable by name: the scene's tool hooks call them as
    // "#hero:CollectingSensorTestProbe.Axe", and "TakeDamage" arrives as a message under that same
    // text. Renaming a string here means changing the scene text too.
    static void Describe(TypeBuilder<CollectingSensorTestProbe>& t) {
        t.Method("PickAxe", &CollectingSensorTestProbe::PickAxe);
        t.Method("Axe", &CollectingSensorTestProbe::Axe);
        t.Method("Sword", &CollectingSensorTestProbe::Sword);
        t.Method("TakeDamage", &CollectingSensorTestProbe::TakeDamage);
    }
};
STONEWOOD_COMPONENT(CollectingSensorTestProbe, "CollectingSensorTestProbe");

using Probe = CollectingSensorTestProbe;

// Returns a reference into the component, so tests can move the sensor's timers as well as read
// them. F must be the field's exact type, because the cast from the untyped address checks
// nothing.
template <class F>
F& StateOf(Component* c, const std::string& field) {
    const FieldInfo* info = c->type()->FindField(field);
    // A misspelt or renamed field ends the test with its name in the message instead of a null
    // dereference.
    if (!info) throw std::runtime_error("no field " + field);
    return *static_cast<F*>(info->access(c));
}

// The action states last 0.5 s and then fall back to Idle, which is shorter than the 0.8 s between
// actions. A test that wants to see a motion must therefore read the state soon after the hit.
const char* kAssets = R"({"controllers": {
    "G2Char": {"states": {
        "Idle": {"length": 1, "loop": true},
        "Minning": {"length": 0.5, "next": "Idle"},
        "Cutting": {"length": 0.5, "next": "Idle"},
        "Attack": {"length": 0.5, "next": "Idle"}}},
    "G2Rock": {"states": {"Idle": {"length": 1, "loop": true}, "Resource Hit": {"length": 0.2, "next": "Idle"}}}}})";

// The defaults fit the Rig's helpers: team 0 opposes their default team 1, and damage 10 is the
// highest value that still keeps the sword away.
struct Options {
    int team = 0;
    int damage = 10;
    bool dontUseSword = false;
    std::string tool = "PickAxe";
};

// A node as level data gives it: its pickup template and animator are required there.
std::string Node(const std::string& id, Vector3 at, const std::string& tool = "PickAxe", int maxHits = 1000) {
    // The text begins with a comma because it follows other objects in RigScene's array; this also
    // lets two nodes be joined with a plus. The animator reference repeats the id, so each node
    // points at its own Animator.
    return R"(, {"id": ")" + id + R"(", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
           std::to_string(at.z) + R"(], "components": [
        {"type": "SphereCollider", "radius": 0.1}, {"type": "Animator", "controller": "G2Rock"},
        {"type": "Resource", "requiredTool": ")" + tool + R"(", "_maxHits": )" + std::to_string(maxHits) + R"(,
         "_resetingDelay": 100, "_resourcePrefab": "templates/g2pickup", "_animator": "#)" + id + R"(:Animator"}]})";
}

std::string RigScene(const Options& o, const std::string& extra) {
    // The extra text lands inside the objects array after the effect objects, so it must be empty
    // or start with a comma. The three effects begin inactive, which lets a test tell that the
    // sensor turned them on.
    return R"({"objects": [
        {"id": "hero", "components": [
            {"type": "CollectingSensorTestProbe"},
            {"type": "Collector", "teamId": )" + std::to_string(o.team) + R"(},
            {"type": "ToolManager", "tool": ")" + o.tool + R"(",
             "onChangingToPickAxe": [{"call": "#hero:CollectingSensorTestProbe.PickAxe"}],
             "onChangingToAxe": [{"call": "#hero:CollectingSensorTestProbe.Axe"}],
             "onChangingToSword": [{"call": "#hero:CollectingSensorTestProbe.Sword"}]},
            {"type": "Animator", "controller": "G2Char"}]},
        {"id": "sensor", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [12, 2, 12]},
            {"type": "CollectingSensor", "_damage": )" + std::to_string(o.damage) + R"(, "dontUseSword": )" +
           (o.dontUseSword ? "true" : "false") + R"(,
             "_collecter": "#hero:Collector", "_animator": "#hero:Animator", "_toolManager": "#hero:ToolManager",
             "pickAxeEffect": "#fxPick", "axeEffect": "#fxAxe", "swordEffect": "#fxSword"}]},
        {"id": "fxPick", "active": false}, {"id": "fxAxe", "active": false}, {"id": "fxSword", "active": false}
    )" + extra + "]}";
}

// One character with a sensor at the origin whose box reaches 6 units around it; targets are
// added at chosen places. Classes that belong to other parts of the game are set up in code, so
// that only the fields the sensor reads matter here.
struct Rig {
    // The fixture owns the world that the two pointers below lead into. It is built in the
    // initializer list, before the constructor body looks them up.
    SceneFixture f;
    CollectingSensor* sensor;
    Probe* hero;
    explicit Rig(const Options& o = {}, const std::string& extra = "")
        : f(RigScene(o, extra), 1, {{"templates/g2pickup", R"({"name": "G2Pickup"})"}}, kAssets) {
        sensor = f.Get<CollectingSensor>("sensor");
        hero = f.Get<Probe>("hero");
        // One frame runs before a test adds targets in code, while nodes given as scene text are
        // present from the start.
        f.Step(1, kDt);
    }

    // Builds a target in a fixed order: create, place, add components, run setup, activate. An
    // empty setup is allowed and skipped.
    template <class T>
    T* Add(const std::string& name, Vector3 at, const std::function<void(T*)>& setup = {}) {
        GameObject* go;
        T* c;
        {
            // Holds activation back until this block ends, so the component wakes with its
            // position and its setup values in place rather than with defaults. Activate must stay
            // outside the block.
            World::DeferActivation defer(f.world);
            go = f.world.CreateObject(name);
            go->transform()->SetPosition(at);
            go->AddComponent<SphereCollider>()->SetRadius(0.1f);
            c = go->AddComponent<T>();
            if (setup) setup(c);
        }
        f.world.Activate(go);
        return c;
    }
    // At 10 damage a strike, the default health lasts for 100 strikes, far more than a test makes.
    // The single finished stage is what makes the building standing; clearing its done flag turns
    // it into a site under construction.
    Building* AddBuilding(Vector3 at, int health = 1000, int team = 1) {
        return Add<Building>("Building", at, [&](Building* b) {
            b->teamId = team;
            b->health = health;
            b->upgrades.resize(1);
            b->upgrades[0].done = true;
        });
    }
    Catapult* AddCatapult(Vector3 at, int team = 1, bool active = true) {
        return Add<Catapult>("Catapult", at, [&](Catapult* c) {
            c->teamId = team;
            c->active = active;
            c->health = 1000;
            // Restored already, so its first frame keeps the health set here.
            *static_cast<bool*>(c->type()->FindField("_triggerReset")->access(c)) = true;
        });
    }
    ArrowTower2* AddTower(Vector3 at, int team = 1, bool active = true) {
        return Add<ArrowTower2>("Tower", at, [&](ArrowTower2* t) {
            t->teamId = team;
            t->active = active;
            t->health = 1000;
            // Restored already, so its first frame keeps the health set here.
            *static_cast<bool*>(t->type()->FindField("_triggerReset")->access(t)) = true;
        });
    }
    // A character of the given side: its Collector, a probe counting the hits it receives, and
    // the controller of kind C (EnemyController or PlayerMovement), if any.
    template <class C = void>
    Probe* AddCharacter(const std::string& name, Vector3 at, int team, C** controller = nullptr) {
        // Filled in by the setup callback, which Add runs before it returns, so the pointer is set
        // by the time it is handed back.
        Probe* p = nullptr;
        Add<Collector>(name, at, [&](Collector* col) {
            col->teamId = team;
            p = col->gameObject()->template AddComponent<Probe>();
            if constexpr (!std::is_void_v<C>) {
                // The controller is added while activation is still deferred, so it wakes together
                // with the Collector and the probe. A caller that passes no pointer still gets the
                // controller on the object.
                C* ctrl = col->gameObject()->template AddComponent<C>();
                if (controller) *controller = ctrl;
            }
        });
        return p;
    }

    void Seconds(float s) { f.StepSeconds(s, kDt); }
    float Now() { return Time::time(); }
    template <class T>
    T* Target(const std::string& field) { return StateOf<Ref<T>>(sensor, field).get(); }
    Animator* HeroAnimator() { return f.Get<Animator>("hero"); }
    ToolTypes Tool() { return f.Get<ToolManager>("hero")->tool; }
};

}  // namespace

namespace {

// Steps frame by frame until `done` holds or `seconds` have passed; true when it held.
bool StepUntil(Rig& r, const std::function<bool()>& done, float seconds) {
    // The cast drops the fraction of a frame: 0.1 s gives 6 frames and 0.65 s gives 41.
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        // Tested before stepping, so a condition that already holds returns at once and the clock
        // does not move.
        if (done()) return true;
        r.f.Step(1, kDt);
    }
    // The loop ends on a step, so the outcome of that last frame still has to be looked at.
    return done();
}

// Game-clock times of the frames in which `count` changed, over `seconds`.
std::vector<float> ChangeTimes(Rig& r, const std::function<int()>& count, float seconds) {
    std::vector<float> out;
    // The starting value is the baseline: hits made before the call are not reported as a change.
    int last = count();
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        r.f.Step(1, kDt);
        int now = count();
        // Compares whole frames, so several changes within one frame give a single time, and a
        // fall in the count is noted just like a rise.
        if (now != last) out.push_back(r.Now());
        last = now;
    }
    return out;
}

// Consecutive actions are at least `interval` apart, and (when `regular`) at most a frame or two more.
void ExpectRhythm(const std::vector<float>& times, float interval, bool regular = true) {
    // Starts at the second time, so an empty or one-entry list passes without comparing anything.
    // Callers that need proof of activity check the size themselves.
    for (size_t i = 1; i < times.size(); ++i) {
        // Actions happen on frame boundaries, so a wait of 0.8 s takes 52 frames, or 0.8125 s, and
        // 0.3 s takes 20 frames, or 0.3125 s. The small tolerance absorbs float rounding in the
        // clock.
        EXPECT_GE(times[i] - times[i - 1], interval - 1e-4f) << "between actions " << i - 1 << " and " << i;
        if (regular) {
            EXPECT_LE(times[i] - times[i - 1], interval + 2 * kDt + 1e-4f) << "between actions " << i - 1 << " and " << i;
        }
    }
}

TEST(CollectingSensor, TriggerVolumeSwitchesEveryThreeTenths) {
    Rig r;
    auto* box = r.f.Get<BoxCollider>("sensor");
    // The flag is turned into 0 or 1, so switching on and switching off both count as changes. At
    // 0.3125 s per switch, 3 s has room for nine; eight leaves some slack for the phase.
    auto times = ChangeTimes(r, [&] { return box->enabled() ? 1 : 0; }, 3);
    EXPECT_GE(times.size(), 8u);
    ExpectRhythm(times, 0.3f);
}

TEST(CollectingSensor, GathersANodeWithinTwoAndAHalf) {
    struct Case {
        float distance;
        bool gathered;
    };
    // The limit itself is in reach: 2.5 gathers and 2.6 does not. Both lie well inside the
    // volume's 6 units, so the last case tests the gathering distance and not whether the node is
    // found.
    for (Case c : {Case{0.5f, true}, Case{2.5f, true}, Case{2.6f, false}}) {
        SCOPED_TRACE(c.distance);
        Rig r({}, Node("rock", {c.distance, 0, 0}));
        auto* rock = r.f.Get<Resource>("rock");
        auto times = ChangeTimes(r, [&] { return rock->hits(); }, 4);
        EXPECT_EQ(r.Target<Resource>("m_resource"), rock);  // in reach or not, it stays the target
        if (c.gathered) {
            // 4 s are 256 frames, and at 52 frames per hit that leaves room for at least four.
            EXPECT_GE(times.size(), 4u);
            ExpectRhythm(times, 0.8f);
        } else {
            EXPECT_EQ(rock->hits(), 0);
        }
        // The gathering wait moves on either way.
        float delay = StateOf<float>(r.sensor, "m_delay");
        // A deadline ahead of the clock by no more than one interval shows that the out-of-reach
        // node used up its slot too, rather than leaving the timer expired.
        EXPECT_GT(delay, r.Now());
        EXPECT_LE(delay, r.Now() + 0.8f);
    }
}

TEST(CollectingSensor, GatheringTakesTheNodesToolAndPlaysItsMotion) {
    struct Case {
        const char* required;
        ToolTypes tool;
        const char* state;
    };
    for (Case c : {Case{"Axe", ToolTypes::Axe, "Cutting"}, Case{"PickAxe", ToolTypes::PickAxe, "Minning"},
                   Case{"Sword", ToolTypes::Sword, "Idle"}}) {
        SCOPED_TRACE(c.required);
        Options o;
        // The hero starts with a tool other than the required one, so the final tool can only
        // match if a switch took place.
        o.tool = c.required == std::string("Sword") ? "Axe" : "Sword";
        Rig r(o, Node("rock", {1, 0, 0}, c.required));
        auto* rock = r.f.Get<Resource>("rock");
        // Stops in the very frame of the first hit, while the 0.5 s motion is still playing. The
        // sword case expects Idle: no gathering motion goes with that tool.
        ASSERT_TRUE(StepUntil(r, [&] { return rock->hits() == 1; }, 2));
        EXPECT_EQ(r.Tool(), c.tool);
        EXPECT_EQ(r.HeroAnimator()->currentStateName(), c.state);
        // The node's tool is asked for again on every hit.
        ASSERT_TRUE(StepUntil(r, [&] { return rock->hits() == 3; }, 2));
        int requests = c.tool == ToolTypes::Axe ? r.hero->axe : c.tool == ToolTypes::PickAxe ? r.hero->pickAxe : r.hero->sword;
        // Two more hits take about 1.6 s, within the 2 s allowed above. Three requests for three
        // hits show that the request is repeated even when the tool is already in hand.
        EXPECT_EQ(requests, 3);
    }
}

TEST(CollectingSensor, SwordOnlyAboveTenAndWhenAllowed) {
    struct Case {
        int damage;
        bool dontUseSword;
        bool sword;
    };
    // 10 and 11 sit on both sides of the damage limit, and the last two cases show that
    // dontUseSword wins however high the damage is.
    for (Case c : {Case{10, false, false}, Case{11, false, true}, Case{11, true, false}, Case{40, true, false}}) {
        SCOPED_TRACE(testing::Message() << "damage " << c.damage << (c.dontUseSword ? ", no sword" : ""));
        Options o;
        o.damage = c.damage;
        o.dontUseSword = c.dontUseSword;
        // The node wants an axe while the hero holds the default pickaxe, so a single axe request
        // would reveal that the node's tool was considered.
        Rig r(o, Node("rock", {1, 0, 0}, "Axe"));
        Probe* foe = r.AddCharacter<EnemyController>("Foe", {0, 0, 1}, 1);
        auto* rock = r.f.Get<Resource>("rock");
        r.Seconds(3);
        // Gathering and fighting both go on; with an enemy near the node's tool is never asked for.
        EXPECT_GT(rock->hits(), 0);
        EXPECT_GT(foe->hits, 0);
        EXPECT_EQ(foe->lastDamage, c.damage);
        EXPECT_EQ(r.hero->axe, 0);
        EXPECT_EQ(r.hero->sword > 0, c.sword);
        // Without the sword nothing asks for another tool, so the starting pickaxe stays in hand.
        EXPECT_EQ(r.Tool(), c.sword ? ToolTypes::Sword : ToolTypes::PickAxe);
    }
}

TEST(CollectingSensor, StrikesAnEnemyBelowOnePointSevenWithTheAttack) {
    {
        Options o;
        o.damage = 13;
        Rig r(o);
        Probe* foe = r.AddCharacter<EnemyController>("Foe", {1.6f, 0, 0}, 1);
        // Caught in the frame of the strike, before the Attack state can run out and return to
        // Idle.
        ASSERT_TRUE(StepUntil(r, [&] { return foe->hits == 1; }, 2));
        EXPECT_EQ(foe->lastDamage, 13);
        EXPECT_EQ(r.HeroAnimator()->currentStateName(), "Attack");
        auto times = ChangeTimes(r, [&] { return foe->hits; }, 3);
        ExpectRhythm(times, 0.8f);
    }
    {
        Rig r;
        // The bound is strict: at exactly 1.7 the enemy is noticed but let go without a strike.
        Probe* foe = r.AddCharacter<EnemyController>("Foe", {1.7f, 0, 0}, 1);
        bool seen = false, dropped = false;
        for (int i = 0; i < 3 * 64; ++i) {
            r.f.Step(1, kDt);
            bool held = r.Target<Collector>("_enemy") != nullptr;
            seen = seen || held;
            // A drop counts only after the enemy has been held, so the empty field at the start is
            // not mistaken for one.
            dropped = dropped || (seen && !held);
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(dropped);
        EXPECT_EQ(foe->hits, 0);
    }
}

TEST(CollectingSensor, TeammatesAreNotEnemies) {
    Rig r;
    // At distance 1 this character would be struck if it were on the other side, so the team alone
    // makes the difference.
    Probe* mate = r.AddCharacter<EnemyController>("Mate", {1, 0, 0}, 0);
    r.Seconds(2);
    EXPECT_EQ(r.Target<Collector>("_enemy"), nullptr);
    EXPECT_EQ(mate->hits, 0);
}

TEST(CollectingSensor, DeadCharactersAreNotStruck) {
    struct Case {
        int sensorTeam;
        bool foeIsPlayer;
        bool dead;
    };
    // Players are on team 0 and leaders on team 1, so the sensor changes sides to face each kind
    // as an enemy. The living cases show that the setup does lead to strikes.
    for (Case c : {Case{1, true, false}, Case{1, true, true}, Case{0, false, false}, Case{0, false, true}}) {
        SCOPED_TRACE(testing::Message() << (c.foeIsPlayer ? "player" : "leader") << (c.dead ? " dead" : " alive"));
        Options o;
        o.team = c.sensorTeam;
        Rig r(o);
        Probe* foe;
        if (c.foeIsPlayer) {
            PlayerMovement* pm = nullptr;
            foe = r.AddCharacter<PlayerMovement>("Foe", {1, 0, 0}, 0, &pm);
            // Set through the returned pointer after activation but before the next frame, so the
            // sensor meets the character in its final condition.
            pm->dead = c.dead;
        } else {
            EnemyController* ec = nullptr;
            foe = r.AddCharacter<EnemyController>("Foe", {1, 0, 0}, 1, &ec);
            ec->dead = c.dead;
        }
        r.Seconds(2);
        EXPECT_NE(r.Target<Collector>("_enemy"), nullptr);  // still the target, only not struck
        EXPECT_EQ(foe->hits > 0, !c.dead);
    }
}

TEST(CollectingSensor, StrikesAStandingBuildingOnlyBelowTwoAndAHalf) {
    {
        Rig r;
        Building* b = r.AddBuilding({2.4f, 0, 0});
        // Watching health itself gives one time per strike, which is then checked against the
        // total: three strikes of 10 must leave 970.
        auto times = ChangeTimes(r, [&] { return b->health; }, 3);
        ASSERT_GE(times.size(), 2u);
        ExpectRhythm(times, 0.8f);
        EXPECT_EQ(b->health, 1000 - 10 * static_cast<int>(times.size()));
    }
    {
        // At exactly 2.5 it is dropped, and brought back by the next pulse while still inside.
        Rig r;
        Building* b = r.AddBuilding({2.5f, 0, 0});
        int drops = 0, returns = 0;
        bool held = false;
        for (int i = 0; i < 4 * 64; ++i) {
            r.f.Step(1, kDt);
            bool now = r.Target<Building>("m_enemyBuilding") != nullptr;
            if (held && !now) ++drops;
            // The first acquisition is not a return, so returns are counted only after a drop has
            // been seen.
            if (!held && now && drops > 0) ++returns;
            held = now;
        }
        EXPECT_GE(drops, 2);
        EXPECT_GE(returns, 1);
        EXPECT_EQ(b->health, 1000);
    }
    {
        // Own side's buildings and sites under construction are left alone.
        Rig r;
        Building* own = r.AddBuilding({1, 0, 0}, 1000, 0);
        Building* site = r.AddBuilding({0, 0, 1});
        // Cleared before the next frame is stepped, so the sensor does not get a frame in which
        // the site looks finished.
        site->upgrades[0].done = false;
        r.Seconds(3);
        EXPECT_EQ(own->health, 1000);
        EXPECT_EQ(site->health, 1000);
    }
}

TEST(CollectingSensor, CatapultAtAnyDistanceTowerOnlyWithinOne) {
    {
        Rig r;
        // Distance 5 is beyond the reach for nodes, buildings and characters but still within the
        // volume's 6 units.
        Catapult* far = r.AddCatapult({5, 0, 0});
        r.Seconds(3);
        EXPECT_LT(far->health, 1000);
    }
    struct Case {
        float distance;
        bool struck;
    };
    // The tower's limit includes 1.0 itself, unlike the strict limit for buildings.
    for (Case c : {Case{1.0f, true}, Case{1.5f, false}}) {
        SCOPED_TRACE(c.distance);
        Rig r;
        ArrowTower2* tower = r.AddTower({0, 0, c.distance});
        r.Seconds(3);
        EXPECT_EQ(tower->health < 1000, c.struck);
        EXPECT_EQ(r.Target<ArrowTower2>("m_enemyArrowTower"), tower);  // out of reach it stays the target
    }
    {
        // Inactive or own structures are never targets.
        Rig r;
        // Each structure fails one condition: the catapult is an enemy but inactive, the tower is
        // active but on the sensor's own side.
        Catapult* idle = r.AddCatapult({1, 0, 0}, 1, false);
        ArrowTower2* own = r.AddTower({0, 0, 1}, 0, true);
        r.Seconds(3);
        EXPECT_EQ(idle->health, 1000);
        EXPECT_EQ(own->health, 1000);
        EXPECT_EQ(r.Target<Catapult>("m_enemyCatapult"), nullptr);
        EXPECT_EQ(r.Target<ArrowTower2>("m_enemyArrowTower"), nullptr);
    }
}

TEST(CollectingSensor, StructureStrikesShareOneTimerInBuildingCatapultOrder) {
    Rig r;
    Building* b = r.AddBuilding({2, 0, 0}, 25);
    Catapult* c = r.AddCatapult({0, 0, 3});
    // Watching the sum catches a strike on either target. Health goes 25, 15, 5, -5, so exactly
    // three changes in 8 s mean the catapult was not touched.
    auto strikes = ChangeTimes(r, [&] { return b->health + c->health; }, 8);
    // The building comes first: three strikes of 10 bring it down, one per interval.
    ASSERT_EQ(strikes.size(), 3u);
    ExpectRhythm(strikes, 0.8f);
    // Health is not clamped at zero: the last strike takes its full 10 from the remaining 5.
    EXPECT_EQ(b->health, -5);
    EXPECT_FALSE(b->IsStanding());
    // Fallen but still inside, it is brought back by every pulse and dropped again at the next
    // slot, and each drop uses up the slot: the catapult waits for it to leave.
    EXPECT_EQ(c->health, 1000);
}

TEST(CollectingSensor, BuildingLeavingHandsTheSlotToTheCatapult) {
    Rig r;
    GameObject* go = r.AddBuilding({2, 0, 0})->gameObject();
    Catapult* c = r.AddCatapult({0, 0, 3});
    r.Seconds(3);
    EXPECT_EQ(c->health, 1000);
    // Still standing with most of its health, the building gives up the slot purely by being
    // outside the volume.
    go->transform()->SetPosition({30, 0, 0});
    r.Seconds(2);
    EXPECT_LT(c->health, 1000);
}

TEST(CollectingSensor, EnemyNodeAndStructuresAllActInOneRhythm) {
    Rig r({}, Node("rock", {1, 0, 0}));
    Probe* foe = r.AddCharacter<EnemyController>("Foe", {0, 0, 1}, 1);
    Building* b = r.AddBuilding({-1, 0, 0});
    r.Seconds(3);
    // Gathering, the structure strike and the character strike each have their own timer.
    EXPECT_GE(r.f.Get<Resource>("rock")->hits(), 3);
    EXPECT_GE(foe->hits, 3);
    EXPECT_LE(b->health, 1000 - 30);
}

TEST(CollectingSensor, ExhaustedNodeIsDroppedAndSkipsTheCharacterStrike) {
    Rig r({}, Node("rock", {1, 0, 0}));
    Probe* foe = r.AddCharacter<EnemyController>("Foe", {0, 0, 1}, 1);
    auto* rock = r.f.Get<Resource>("rock");
    r.Seconds(2);
    ASSERT_EQ(r.Target<Resource>("m_resource"), rock);
    ASSERT_GT(foe->hits, 0);

    // Another character exhausts the node while a strike at the enemy is due; the pulse is held
    // off so that nothing re-acquires the node during the check.
    StateOf<float>(r.sensor, "m_colliderActivatingDelay") = r.Now() + 10;
    // A timer at zero is already due, so the strike would happen in the next frame if nothing
    // stood in its way.
    StateOf<float>(r.sensor, "m_attackingDelay") = 0;
    rock->active = false;
    int before = foe->hits;
    r.f.Step(1, kDt);
    EXPECT_EQ(r.Target<Resource>("m_resource"), nullptr);
    EXPECT_EQ(foe->hits, before);
    // Still zero: the skipped frame did not use up the slot, which is why the strike follows in
    // the very next frame.
    EXPECT_FLOAT_EQ(StateOf<float>(r.sensor, "m_attackingDelay"), 0);
    r.f.Step(1, kDt);
    EXPECT_EQ(foe->hits, before + 1);
}

TEST(CollectingSensor, AnyCharacterLeavingClearsTheEnemyUntilThePulseBringsItBack) {
    Rig r;
    r.AddCharacter<EnemyController>("Foe", {1, 0, 0}, 1);
    // The mate is on the sensor's side and never a target itself, yet its leaving is enough to
    // clear the enemy.
    Probe* mateProbe = r.AddCharacter<EnemyController>("Mate", {0, 0, 1.2f}, 0);
    r.Seconds(1);
    Collector* foe = r.Target<Collector>("_enemy");
    ASSERT_NE(foe, nullptr);

    // A leave is only reported while the volume is on: wait for a stretch of it.
    auto* box = r.f.Get<BoxCollider>("sensor");
    ASSERT_TRUE(StepUntil(r, [&] {
        // More than 0.2 s must remain, so the six frames allowed for noticing the leave all fall
        // within the same stretch.
        return box->enabled() && StateOf<float>(r.sensor, "m_colliderActivatingDelay") - r.Now() > 0.2f;
    }, 1));
    mateProbe->gameObject()->transform()->SetPosition({30, 0, 0});
    ASSERT_TRUE(StepUntil(r, [&] { return r.Target<Collector>("_enemy") == nullptr; }, 0.1f));
    // The volume has to go off and on again before the enemy is found anew. Two switches take
    // about 0.625 s, just inside this limit.
    ASSERT_TRUE(StepUntil(r, [&] { return r.Target<Collector>("_enemy") == foe; }, 0.65f));
}

TEST(CollectingSensor, LastNodeToEnterReplacesTheCurrentOne) {
    // The second node starts far outside the volume, so the first is certain to be the current
    // target before the move.
    Rig r({}, Node("rock1", {1, 0, 0}) + Node("rock2", {30, 0, 0}));
    r.Seconds(1);
    ASSERT_EQ(r.Target<Resource>("m_resource"), r.f.Get<Resource>("rock1"));
    auto* box = r.f.Get<BoxCollider>("sensor");
    ASSERT_TRUE(StepUntil(r, [&] {
        return box->enabled() && StateOf<float>(r.sensor, "m_colliderActivatingDelay") - r.Now() > 0.2f;
    }, 1));
    r.f.Obj("rock2")->transform()->SetPosition({0, 0, 1});
    EXPECT_TRUE(StepUntil(r, [&] { return r.Target<Resource>("m_resource") == r.f.Get<Resource>("rock2"); }, 0.1f));
}

TEST(CollectingSensor, EffectsShowWhileBusyAndFreezeWhileThePlayerIsDead) {
    // Counts the effects that are switched on, so 0 and 3 stand for none and all.
    auto shown = [](Rig& r) {
        int n = 0;
        for (const char* id : {"fxPick", "fxAxe", "fxSword"}) n += r.f.Obj(id)->activeSelf() ? 1 : 0;
        return n;
    };
    {
        Rig r;
        r.Seconds(1);
        EXPECT_EQ(shown(r), 0);
        // Added only after a quiet second, so the effects seen next are due to the enemy.
        r.AddCharacter<EnemyController>("Foe", {1, 0, 0}, 1);
        r.Seconds(1);
        EXPECT_EQ(shown(r), 3);  // all three, whatever the tool in hand
    }
    {
        Rig r({}, Node("rock", {1, 0, 0}));
        auto* player = r.f.Obj("hero")->AddComponent<PlayerMovement>();
        // The new controller is linked to the Collector by hand, as the scene text gives the hero
        // none.
        r.f.Get<Collector>("hero")->playerController = player;
        auto* rock = r.f.Get<Resource>("rock");
        r.Seconds(1.5f);
        ASSERT_EQ(shown(r), 3);
        ASSERT_GT(rock->hits(), 0);

        player->dead = true;
        // Removing the node leaves nothing to be busy with, so effects that stay on can only be
        // left over from before the death.
        Destroy(r.f.Obj("rock"));
        r.Seconds(2);
        EXPECT_EQ(shown(r), 3);  // frozen as they were, though the node is gone

        player->dead = false;
        // Once the player lives again, a tenth of a second is enough for the effects to catch up
        // with the missing node.
        r.Seconds(0.1f);
        EXPECT_EQ(shown(r), 0);
    }
}

TEST(CollectingSensor, FrozenWhileThePlayerIsDeadKeepingItsTargets) {
    Rig r({}, Node("rock", {1, 0, 0}));
    auto* player = r.f.Obj("hero")->AddComponent<PlayerMovement>();
    r.f.Get<Collector>("hero")->playerController = player;
    auto* rock = r.f.Get<Resource>("rock");
    r.Seconds(1.5f);
    player->dead = true;
    int hits = rock->hits();
    r.Seconds(2);
    // Two seconds would have allowed two more hits, so an unchanged count shows that gathering
    // stopped.
    EXPECT_EQ(rock->hits(), hits);
    EXPECT_EQ(r.Target<Resource>("m_resource"), rock);
    player->dead = false;
    r.Seconds(1);
    EXPECT_GT(rock->hits(), hits);
}

TEST(CollectingSensor, DeadLeaderForgetsItsNodeAndEnemyEveryFrame) {
    Options o;
    o.team = 1;
    Rig r(o, Node("rock", {1, 0, 0}));
    auto* leader = r.f.Obj("hero")->AddComponent<EnemyController>();
    r.f.Get<Collector>("hero")->enemyController = leader;
    // Set before the leader's first frame. Unlike a dead player, whose sensor keeps its targets, a
    // dead leader is expected to hold none.
    leader->dead = true;
    Probe* foe = r.AddCharacter<PlayerMovement>("Foe", {0, 0, 1}, 0);
    for (int i = 0; i < 2 * 64; ++i) {
        r.f.Step(1, kDt);
        // Checked after every frame, because a target held only briefly after a pulse would escape
        // a single check at the end.
        ASSERT_EQ(r.Target<Resource>("m_resource"), nullptr);
        ASSERT_EQ(r.Target<Collector>("_enemy"), nullptr);
    }
    EXPECT_EQ(r.f.Get<Resource>("rock")->hits(), 0);
    EXPECT_EQ(foe->hits, 0);
}

TEST(CollectingSensor, SensorWithoutItsBoxSaysSo) {
    // Empties the messages gathered so far, so that the search below sees those from this scene.
    Diag::Take();
    SceneFixture f(R"({"objects": [
        {"id": "hero", "components": [{"type": "Collector"}, {"type": "ToolManager"}, {"type": "Animator"}]},
        {"id": "sensor", "name": "Sensor", "components": [{"type": "CollectingSensor",
            "_collecter": "#hero:Collector", "_animator": "#hero:Animator", "_toolManager": "#hero:ToolManager"}]}]})");
    f.StepSeconds(1, kDt);  // pulses with nothing to switch
    bool warned = false;
    // Both words must stand in the same message; finding them in two separate ones does not count.
    for (const std::string& line : Diag::Take())
        warned = warned || (line.find("Sensor") != std::string::npos && line.find("BoxCollider") != std::string::npos);
    EXPECT_TRUE(warned);
}

TEST(CollectingSensor, MissingReferencesFailTheLoad) {
    auto errors = LoadErrors(R"({"objects": [{"id": "sensor", "components": [
        {"type": "BoxCollider", "isTrigger": true}, {"type": "CollectingSensor", "_damage": 10}]}]})");
    std::string all;
    for (auto& e : errors) all += e + "\n";
    // One load must name all three fields, not stop at the first. Joining the errors makes the
    // check independent of their order and prints them whole on failure.
    for (const char* field : {"_collecter", "_animator", "_toolManager"}) EXPECT_NE(all.find(field), std::string::npos) << all;
}

}  // namespace

}  // namespace collecting_sensor_test
