/*
 * Drives one PlayerMovement through a small simulated level and checks steering, match start,
 * hits, healing, death, revival and match end. PlayerScene builds the level as JSON, PlayerFixture
 * loads it and takes one frame, and a test then sets input or state, steps frames and reads back
 * the outcome. Hooks are observed through counter objects whose ids equal the hook names, so
 * kHooks, the scene and Count have to agree on the spelling. Stick input and moved positions take
 * effect in the next step, while TakeDamage changes health within the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/input/Joystick.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/services/Services.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/characters/CustomSlider.h"
#include "game/characters/HealthBar.h"
#include "game/characters/PlayerMovement.h"
#include "game/match/ScoreManager.h"
#include "game/match/SettingsManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace player_movement_test {

// Counts how often a level hook reached it.
class PlayerMovementTestCounter : public Component {
public:
    // Kept per instance, so giving each hook its own counter object gives it its own tally.
    int calls = 0;
    void Hit() { ++calls; }
    // The string "Hit" is what the scene's "call" entries look up, so it has to change together
    // with them.
    static void Describe(TypeBuilder<PlayerMovementTestCounter>& t) { t.Method("Hit", &PlayerMovementTestCounter::Hit); }
};
STONEWOOD_COMPONENT(PlayerMovementTestCounter, "PlayerMovementTestCounter");

namespace {

// The expected distances and frame counts assume that Step() without arguments advances by this
// much. Unlike 1/64 it is not exact in binary, so checks on elapsed time leave a margin.
constexpr float kDt = 1.0f / 60;

// The Die names match the default DeathMotion list in PlayerScene, and Idle is the state the
// revival test expects to return to.
const char* kAssets = R"({
  "materials": { "PmBlue": { "color": "#2F6BFF" } },
  "controllers": { "PmCharacter": {
    "parameters": { "Move": false, "Dance": false },
    "states": { "Idle": { "loop": true }, "DieA": {}, "DieB": {}, "DieC": {} },
    "default": "Idle" } }
})";

// Each string is used three ways: as a field of PlayerMovement in the JSON, as the id of the
// counter object, and as the key in Counts. The odd spelling of "onBeinRevived" is therefore part
// of the contract.
const char* kHooks[] = {"onStart", "onHealing", "onHealingStops", "onTakeDamage", "onDeath",
                        "onBeinRevived", "onShieldingStarts", "onShieldingEnds"};

// A level with one player and everything it refers to. `playerFields` are extra fields of the
// PlayerMovement (a JSON object body without braces, starting with a comma); every hook is bound
// to a counter object named after it.
std::string PlayerScene(const std::string& playerFields = "", const std::string& playerPosition = "[0, 1, 0]",
                        const std::string& extraObjects = "") {
    // Both strings collect pieces that begin with a comma, so they can follow the last field or
    // object directly and may also be empty.
    std::string hooks, counters;
    // A key may come only once in an object: given fields replace the default death motions.
    const std::string deathMotion =
        playerFields.find("\"DeathMotion\"") == std::string::npos ? R"("DeathMotion": ["DieA", "DieB", "DieC"], )" : "";
    for (const char* h : kHooks) {
        // For onDeath this appends: , "onDeath": [ { "call":
        // "#onDeath:PlayerMovementTestCounter.Hit" } ]
        hooks += std::string(", \"") + h + "\": [ { \"call\": \"#" + h + ":PlayerMovementTestCounter.Hit\" } ]";
        counters += std::string(R"(, { "id": ")") + h + R"(", "components": [ { "type": "PlayerMovementTestCounter" } ] })";
    }
    // Vibration has a toggle of its own so that a test can switch it without touching audio and
    // music, which share one. The spawn point lies away from the player's start, so a revival
    // shows as a change of position. extraObjects has to start with a comma, like playerFields.
    return std::string(R"({ "objects": [
      { "id": "match", "components": [ { "type": "ScoreManager" },
          { "type": "SettingsManager", "audio_on_off": "#toggles:Toggle", "music_on_off": "#toggles:Toggle",
            "vibration_on_off": "#vibrationToggle:Toggle" } ] },
      { "id": "toggles", "components": [ { "type": "Toggle" } ] },
      { "id": "vibrationToggle", "components": [ { "type": "Toggle" } ] },
      { "id": "spawn", "position": [10, 1, 10] },
      { "id": "stick", "components": [ { "type": "Joystick" } ] },
      { "id": "bar", "components": [ { "type": "Slider", "minValue": 0, "maxValue": 100, "value": 100 },
                                     { "type": "HealthBar", "healthSlider": "#bar:Slider" } ] },
      { "id": "panel", "active": false },
      { "id": "countdownText", "components": [ { "type": "Text" } ] },
      { "id": "countdownBar", "components": [ { "type": "Image" }, { "type": "CustomSlider", "maxValue": 1 } ] },
      { "id": "player", "position": )") +
           playerPosition + R"(, "components": [
          { "type": "CharacterController", "radius": 0.35, "height": 2 },
          { "type": "Animator", "controller": "PmCharacter" },
          { "type": "PlayerMovement", "_movementSpeed": 6, "_rotationOffset": [0, 90, 0], "respawnTime": 2,
            )" + deathMotion + R"("_teamMaterial": "PmBlue",
            "_heathSlider": "#bar:HealthBar", "_joyStick": "#stick:Joystick", "_animator": "#player:Animator",
            "spawnPoint": "#spawn", "respawnTimerObject": "#panel", "respawnTimeText": "#countdownText:Text",
            "respawnTimeSlider": "#countdownBar:CustomSlider")" +
           hooks + playerFields + R"( } ] })" + counters + extraObjects + "] }";
}

// Reads a registered field (private state included) the way the state dump does.
template <class V>
V FieldOf(Component* c, const std::string& name) {
    const FieldInfo* f = nullptr;
    // The loop does not stop at a match, so if a name occurs more than once the last field listed
    // is the one read.
    for (const FieldInfo* fi : c->type()->AllFields())
        if (fi->name == name) f = fi;
    if (!f) {
        // Marks the test as failed but lets it go on, with a zero or empty value in place of the
        // field.
        ADD_FAILURE() << "no field " << name;
        return V{};
    }
    // The cast is unchecked: V has to be the exact type of the registered field. The caller gets a
    // copy, so changing it leaves the component alone.
    return *static_cast<V*>(f->access(c));
}

struct PlayerFixture : SceneFixture {
    // The seed decides the random draws, which here matter for the choice of death state. The
    // extra objects go to the end of the scene's list.
    explicit PlayerFixture(const std::string& fields = "", const std::string& position = "[0, 1, 0]",
                           uint64_t seed = 1, const std::string& extra = "")
        : SceneFixture(PlayerScene(fields, position, extra), seed, {}, kAssets) {
        Step();  // start steps
    }
    PlayerMovement* pm() { return Get<PlayerMovement>("player"); }
    Animator* animator() { return Get<Animator>("player"); }
    Joystick* stick() { return Get<Joystick>("stick"); }
    Slider* health() { return Get<Slider>("bar"); }
    ScoreManager* match() { return Get<ScoreManager>("match"); }
    int Count(const std::string& hook) { return Get<PlayerMovementTestCounter>(hook)->calls; }
    // A snapshot of all hooks, so one comparison of two maps shows that none of them fired in
    // between.
    std::map<std::string, int> Counts() {
        std::map<std::string, int> m;
        for (const char* h : kHooks) m[h] = Count(h);
        return m;
    }
    // Counts from the creation of the world, not from the last hit. A haptic call without a
    // "strength" reads as an empty string and is left out.
    size_t HeavyImpacts() {
        size_t n = 0;
        for (auto& c : RecordingServices::Of(world)->calls->Calls("haptics"))
            if (c.call == "impact" && c.args.value("strength", "") == "heavy") ++n;
        return n;
    }
    Vector3 pos() { return Obj("player")->transform()->position(); }
    // Despite the name this is a delay still to run: a hit sets it to 3, and healing starts once
    // it is no longer above 0.
    float sinceTookDamage() { return FieldOf<float>(pm(), "m_sinceTookDamage"); }
    // The settings read the toggle back every few frames; set both so the value holds at once.
    void Vibration(bool on) {
        Get<Toggle>("vibrationToggle")->SetIsOn(on);
        SettingsManager::Instance->_vibration = on;
    }
};

// --- steering ---

struct HeadingCase {
    float h, v;
    // Has to have length 1 in the ground plane, because it is also multiplied by the speed to get
    // the expected movement.
    Vector3 facing;
};

TEST(PlayerMovementSteering, StickDirectionSetsTheHeadingAndTheSpeedIsFixed) {
    // With a yaw offset of 90, up faces +Z and right faces +X; a slight push goes as fast as a full one.
    const HeadingCase cases[] = {
        {0, 1, {0, 0, 1}},   {1, 0, {1, 0, 0}},    {-1, 0, {-1, 0, 0}},   {0, -1, {0, 0, -1}},
        {0, 0.05f, {0, 0, 1}}, {0.2f, 0, {1, 0, 0}}, {0.5f, 0.5f, {0.7071f, 0, 0.7071f}},
    };
    for (const HeadingCase& c : cases) {
        // A new level for each case, so heading and position do not carry over from the one
        // before.
        PlayerFixture f;
        f.stick()->SetInput(c.h, c.v);
        Vector3 before = f.pos();
        f.Step();
        Vector3 forward = f.Obj("player")->transform()->forward();
        EXPECT_NEAR(forward.x, c.facing.x, 1e-3) << c.h << "," << c.v;
        EXPECT_NEAR(forward.z, c.facing.z, 1e-3) << c.h << "," << c.v;
        Vector3 moved = f.pos() - before;
        // At 6 units per second a frame covers 0.1 units, for a push of 0.05 as for a push of 1.
        // The diagonal gives about 0.0707 on each axis, so it is no faster.
        EXPECT_NEAR(moved.x, 6 * kDt * c.facing.x, 1e-3) << c.h << "," << c.v;
        EXPECT_NEAR(moved.z, 6 * kDt * c.facing.z, 1e-3) << c.h << "," << c.v;
        EXPECT_TRUE(f.animator()->GetBool("Move"));
    }
}

TEST(PlayerMovementSteering, FallsAtAConstantSpeedOnlyWhileTheStickIsPushed) {
    // Starts at height 5 to leave room to fall.
    PlayerFixture f("", "[0, 5, 0]");
    float y0 = f.pos().y;
    f.Step(5);
    EXPECT_FLOAT_EQ(f.pos().y, y0) << "no fall with the stick at rest";
    EXPECT_FALSE(f.animator()->GetBool("Move"));

    f.stick()->SetInput(0, 1);
    f.Step();
    float y1 = f.pos().y;
    f.Step();
    float y2 = f.pos().y;
    // 9.8 acts as a speed here, not as an acceleration: about 0.163 units per frame. With
    // acceleration the second drop would be larger than the first.
    EXPECT_NEAR(y0 - y1, 9.8f * kDt, 1e-4);
    EXPECT_NEAR(y1 - y2, 9.8f * kDt, 1e-4) << "constant, not accelerating";

    f.stick()->Release();
    Quaternion rot = f.Obj("player")->transform()->rotation();
    f.Step(3);
    EXPECT_FLOAT_EQ(f.pos().y, y2);
    // Letting go of the stick keeps the last heading; a zero input must not turn the character.
    EXPECT_LT(Quaternion::Angle(rot, f.Obj("player")->transform()->rotation()), 1e-3f);
    EXPECT_FALSE(f.animator()->GetBool("Move"));
}

// --- start gating ---

TEST(PlayerMovementStart, OnStartFiresOnceAtTheFirstPushOrAtStartGame) {
    {
        PlayerFixture f;
        f.Step(3);
        EXPECT_EQ(f.Count("onStart"), 0);
        f.stick()->SetInput(0, 1);
        f.Step(3);
        // The stick has already started the match, so this call must not fire the hook again. The
        // second block checks the opposite order.
        f.pm()->StartGame();
        EXPECT_EQ(f.Count("onStart"), 1);
    }
    {
        PlayerFixture f;
        f.pm()->StartGame();
        f.pm()->StartGame();
        f.stick()->SetInput(1, 0);
        f.Step(2);
        EXPECT_EQ(f.Count("onStart"), 1);
    }
}

TEST(PlayerMovementStart, NormalModeNeedsMoreThanThreeUnits) {
    PlayerFixture f;
    Transform* t = f.Obj("player")->transform();
    // Only x differs from the start pose, so the distance is exactly the x value. The limit itself
    // does not count: 3.0 leaves moved false, 3.01 sets it.
    t->SetPosition({3, 1, 0});  // exactly 3.0 from the start pose
    f.Step();
    EXPECT_FALSE(f.pm()->moved);
    t->SetPosition({3.01f, 1, 0});
    f.Step();
    EXPECT_TRUE(f.pm()->moved);
    t->SetPosition({0, 1, 0});
    f.Step();
    EXPECT_TRUE(f.pm()->moved) << "never reset";
    EXPECT_EQ(f.Count("onStart"), 0) << "walking away does not start the match by itself";
}

TEST(PlayerMovementStart, IntroModeStartsAfterTheCameraWasSeenActiveThenInactive) {
    const std::string intro = R"(, "ignorePlayerMovementToStartingTheGame": true, "startingMotionCamera": "#introCam")";
    {
        PlayerFixture f(intro, "[0, 1, 0]", 1, R"(, { "id": "introCam" })");
        // These frames let the component see the camera active. Without that, switching it off
        // later would count for nothing, as the second block shows.
        f.Step(5);
        EXPECT_FALSE(f.pm()->moved);
        // Well past the 3 units that would be enough in normal mode.
        f.Obj("player")->transform()->SetPosition({8, 1, 0});
        f.Step();
        EXPECT_FALSE(f.pm()->moved) << "distance does not count in intro mode";
        f.Obj("introCam")->SetActive(false);
        f.Step();
        EXPECT_TRUE(f.pm()->moved);
        EXPECT_EQ(f.Count("onStart"), 0);
        // Together with the next step this brackets the delay: the match starts roughly 0.75 to
        // 0.85 s after moved was set, not at once.
        f.StepSeconds(0.75f);
        EXPECT_EQ(f.Count("onStart"), 0);
        f.StepSeconds(0.1f);
        EXPECT_EQ(f.Count("onStart"), 1);
        f.StepSeconds(2);
        EXPECT_EQ(f.Count("onStart"), 1);
    }
    {
        // Inactive from the start and never active: this path never starts the game.
        PlayerFixture f(intro, "[0, 1, 0]", 1, R"(, { "id": "introCam", "active": false })");
        f.StepSeconds(3);
        EXPECT_FALSE(f.pm()->moved);
        EXPECT_EQ(f.Count("onStart"), 0);
        f.stick()->SetInput(0, 1);
        f.Step();
        EXPECT_EQ(f.Count("onStart"), 1) << "the stick still starts it";
    }
    {
        // With the flag set but no camera named, neither way of setting moved is left: distance is
        // ignored and there is nothing to watch.
        PlayerFixture f(R"(, "ignorePlayerMovementToStartingTheGame": true)");
        f.Obj("player")->transform()->SetPosition({8, 1, 0});
        f.StepSeconds(2);
        EXPECT_FALSE(f.pm()->moved) << "no intro camera configured";
    }
}

// --- hits and healing ---

struct HitCase {
    const char* name;
    // Armour, taken off the damage of each hit. It is unrelated to `shielded`, which refuses hits
    // altogether.
    int shield;
    int damage;
    bool shielded;
    bool vibration;
    float healthAfter;
    // Whether the hit counts as one, with its hook and the restarted heal delay. This can be true
    // although no health is lost.
    bool accepted;
};

TEST(PlayerMovementHits, ArmourShieldAndVibration) {
    const HitCase cases[] = {
        {"plain hit", 0, 30, false, true, 70, true},
        {"armour takes part", 10, 30, false, true, 80, true},
        {"damage equal to the armour", 30, 30, false, true, 100, true},
        {"damage below the armour", 40, 30, false, true, 100, true},
        {"a hit of 0", 0, 0, false, true, 100, true},
        {"vibration off", 0, 25, false, false, 75, true},
        {"shielded", 0, 30, true, true, 100, false},
    };
    for (const HitCase& c : cases) {
        PlayerFixture f(", \"shield\": " + std::to_string(c.shield));
        f.Vibration(c.vibration);
        // Has to come before the snapshot, so that the hook for the start of shielding is already
        // included in it.
        if (c.shielded) f.pm()->Shield();
        f.Step();
        // Taken after the last step, because full health fires onHealingStops in each frame and a
        // later step would change the counts.
        auto before = f.Counts();
        HealthBar* bar = f.Get<HealthBar>("bar");
        float shownBefore = FieldOf<float>(bar, "m_showTime");

        f.pm()->TakeDamage(c.damage);

        // Armour is subtracted first and the rest never goes below 0: 100 - (30 - 10) = 80, while
        // armour 40 against damage 30 leaves 100.
        EXPECT_FLOAT_EQ(f.health()->value(), c.healthAfter) << c.name;
        EXPECT_EQ(f.Count("onTakeDamage") - before["onTakeDamage"], c.accepted ? 1 : 0) << c.name;
        EXPECT_EQ(f.HeavyImpacts(), c.accepted && c.vibration ? 1u : 0u) << c.name;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(f.sinceTookDamage(), 3) << c.name << ": the heal delay restarts";
            EXPECT_FLOAT_EQ(FieldOf<float>(bar, "m_showTime"), 3) << c.name << ": the bar shows";
        } else {
            // No hit has been accepted in this level, so the delay still has its initial 0 even
            // after the steps taken.
            EXPECT_FLOAT_EQ(f.sinceTookDamage(), 0) << c.name;
            EXPECT_FLOAT_EQ(FieldOf<float>(bar, "m_showTime"), shownBefore) << c.name;
            EXPECT_EQ(f.Counts(), before) << c.name << ": no hook at all";
        }
        EXPECT_FALSE(f.pm()->dead) << c.name;
    }
}

TEST(PlayerMovementHits, HealingWaitsThreeSecondsThenGrowsWithTheClock) {
    PlayerFixture f;
    f.StepSeconds(1);
    EXPECT_GT(f.Count("onHealingStops"), 0) << "full health fires the stop hook every frame";
    f.pm()->TakeDamage(50);
    int stopsAtHit = f.Count("onHealingStops");

    // During the delay neither hook fires and health stays.
    float prevDelay = f.sinceTookDamage();
    int frames = 0;
    // The limit of 400 frames ends the loop if healing never starts; the assertion after it then
    // reports the failure.
    while (f.Count("onHealing") == 0 && frames < 400) {
        // Read before the step, so after the loop it holds the delay as it was just before the
        // first healing frame.
        prevDelay = f.sinceTookDamage();
        f.Step();
        ++frames;
        // The frame that fires onHealing has already raised the health, so the check for 50 covers
        // the frames before it only.
        if (f.Count("onHealing") == 0) {
            EXPECT_FLOAT_EQ(f.health()->value(), 50);
        }
    }
    ASSERT_EQ(f.Count("onHealing"), 1);
    EXPECT_EQ(f.Count("onHealingStops"), stopsAtHit);
    EXPECT_GT(prevDelay, 0) << "healing starts in the very frame the delay runs out";
    EXPECT_LE(f.sinceTookDamage(), 0);
    // 3 s at 60 frames per second, with one frame of tolerance for the rounding of the time step.
    EXPECT_NEAR(frames, 180, 1);

    // The amount per frame is 0.0025 x the clock, not scaled by the frame time.
    float h0 = f.health()->value();
    // The clock runs from the creation of the world, not from the hit. Here it stands near 4 s, so
    // the first gain is about 0.01.
    EXPECT_NEAR(h0, 50 + 0.0025f * static_cast<float>(f.world.time()), 1e-3);
    f.Step();
    EXPECT_NEAR(f.health()->value() - h0, 0.0025f * static_cast<float>(f.world.time()), 1e-3);
    EXPECT_EQ(f.Count("onHealing"), 2);
    // Healing shows the bar as well, restarting its 3 seconds in each healing frame.
    EXPECT_FLOAT_EQ(FieldOf<float>(f.Get<HealthBar>("bar"), "m_showTime"), 3);

    // Back at full health the stop hook fires again, every frame.
    f.StepSeconds(60);
    // The gain grows with the clock, by about 0.15 x time per second, so the missing 50 points are
    // back when the clock nears 26 s. The 60 seconds leave ample room.
    EXPECT_FLOAT_EQ(f.health()->value(), 100);
    int stops = f.Count("onHealingStops");
    f.Step(2);
    EXPECT_EQ(f.Count("onHealingStops"), stops + 2);
}

// --- death and revival ---

TEST(PlayerMovementDeath, HealthReachingZeroKillsAndASecondLethalHitChangesNothing) {
    PlayerFixture f;
    f.pm()->TakeDamage(100);  // exactly 0
    EXPECT_TRUE(f.pm()->dead);
    EXPECT_FLOAT_EQ(f.pm()->remainRespawn, 2);
    EXPECT_EQ(f.Count("onDeath"), 1);
    // The one pending call is the revival, scheduled by the death itself.
    EXPECT_EQ(f.world.PendingCalls(), 1u);

    f.Step(10);
    f.pm()->TakeDamage(100);  // hits on the dead still count as hits, but death happens once
    EXPECT_EQ(f.Count("onTakeDamage"), 2);
    EXPECT_EQ(f.Count("onDeath"), 1);
    EXPECT_EQ(f.world.PendingCalls(), 1u) << "no second revival";

    f.StepSeconds(2.2f);
    EXPECT_EQ(f.Count("onBeinRevived"), 1);
    // Long enough for a second revival to show up if the hit on the dead player had scheduled one.
    f.StepSeconds(6);
    EXPECT_EQ(f.Count("onBeinRevived"), 1);
}

TEST(PlayerMovementDeath, WhileDeadNothingMovesOrHealsAndTheCountdownShows) {
    PlayerFixture f;
    // The stick stays pushed throughout, so a character that stands still does so because it is
    // dead.
    f.stick()->SetInput(1, 0);
    f.Step();
    f.pm()->TakeDamage(120);
    Vector3 at = f.pos();
    int stops = f.Count("onHealingStops");
    f.StepSeconds(0.5f);
    EXPECT_EQ(f.pos(), at);
    EXPECT_EQ(f.Count("onHealing"), 0);
    // Half a second is 30 frames: while dead, the stop hook fires once per frame.
    EXPECT_EQ(f.Count("onHealingStops"), stops + 30);
    EXPECT_TRUE(f.Obj("panel")->activeSelf());
    float remain = f.pm()->remainRespawn;
    EXPECT_NEAR(remain, 1.5f, 1e-3);
    // The remaining time is cut to whole seconds, not rounded: 1.5 shows "1", and a second later
    // 0.5 shows "0".
    EXPECT_EQ(f.Get<Text>("countdownText")->text, "1");
    // The scene sets this maximum to 1; the countdown replaces it with the respawn time, so the
    // bar starts full.
    EXPECT_FLOAT_EQ(f.Get<CustomSlider>("countdownBar")->maxValue, 2);
    EXPECT_FLOAT_EQ(f.Get<CustomSlider>("countdownBar")->value, remain);
    f.StepSeconds(1);
    EXPECT_EQ(f.Get<Text>("countdownText")->text, "0");
    f.StepSeconds(0.6f);
    EXPECT_FALSE(f.Obj("panel")->activeSelf());
}

TEST(PlayerMovementDeath, RevivalPutsTheCharacterBackShieldedForFiveSeconds) {
    PlayerFixture f;
    f.pm()->TakeDamage(100);
    EXPECT_TRUE(f.animator()->IsInState("DieA") || f.animator()->IsInState("DieB"));
    // Just past the respawn time of 2 s, so the revival has happened and nearly all of the shield
    // time is still ahead.
    f.StepSeconds(2.05f);
    EXPECT_FALSE(f.pm()->dead);
    EXPECT_NEAR(f.pos().x, 10, 1e-3);
    EXPECT_NEAR(f.pos().z, 10, 1e-3);
    EXPECT_FLOAT_EQ(f.health()->value(), 100);
    EXPECT_TRUE(f.animator()->IsInState("Idle"));
    EXPECT_EQ(f.Count("onShieldingStarts"), 1);
    EXPECT_EQ(f.Count("onBeinRevived"), 1);

    f.pm()->TakeDamage(100);
    EXPECT_FALSE(f.pm()->dead) << "shielded";
    EXPECT_FLOAT_EQ(f.health()->value(), 100);
    // Brackets the end of the shield, due about 7 s after the death: 2.05 + 4.8 = 6.85 s is too
    // early, and 0.3 s more is past it.
    f.StepSeconds(4.8f);
    EXPECT_EQ(f.Count("onShieldingEnds"), 0);
    f.StepSeconds(0.3f);
    EXPECT_EQ(f.Count("onShieldingEnds"), 1);
    f.pm()->TakeDamage(40);
    EXPECT_FLOAT_EQ(f.health()->value(), 60);
}

TEST(PlayerMovementDeath, OverlappingShieldsEachClearTheFlagWhenTheirOwnTimeEnds) {
    PlayerFixture f;
    f.pm()->Shield();
    f.StepSeconds(3);
    f.pm()->Shield();
    // At 5.1 s the first shield, begun at 0, has run out. The second, begun at 3 s, would last
    // until 8 s but does not keep the flag set, so the next hit lands.
    f.StepSeconds(2.1f);  // the first routine ends and clears the shield
    EXPECT_EQ(f.Count("onShieldingEnds"), 1);
    f.pm()->TakeDamage(10);
    EXPECT_FLOAT_EQ(f.health()->value(), 90);
}

TEST(PlayerMovementDeath, TheLastDeathStateIsNeverDrawn) {
    std::map<std::string, int> seen;
    // One draw per seed; 24 of them are enough for both expected names to turn up.
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        PlayerFixture f("", "[0, 1, 0]", seed);
        f.pm()->TakeDamage(100);
        seen[f.animator()->currentStateName()]++;
    }
    EXPECT_EQ(seen.count("DieC"), 0u);
    EXPECT_GT(seen["DieA"], 0);
    EXPECT_GT(seen["DieB"], 0);

    for (uint64_t seed = 1; seed <= 5; ++seed) {
        // Giving "DeathMotion" here makes PlayerScene leave out its default list. Leaving out the
        // last name would leave nothing to draw from a list of one, so that case differs.
        PlayerFixture f(R"(, "DeathMotion": ["DieC"])", "[0, 1, 0]", seed);
        f.pm()->TakeDamage(100);
        EXPECT_TRUE(f.animator()->IsInState("DieC")) << "a single name is always played";
    }
}

// --- match end ---

TEST(PlayerMovementMatchEnd, AfterAWinTheCharacterDancesHealsAndStillDiesAndRevives) {
    PlayerFixture f;
    f.pm()->TakeDamage(40);
    f.match()->won = true;
    f.stick()->SetInput(1, 0);
    Vector3 at = f.pos();
    // Longer than the 3 s heal delay, so health has begun to rise from 60 by the time it is
    // checked.
    f.StepSeconds(4);
    EXPECT_TRUE(f.animator()->GetBool("Dance"));
    EXPECT_EQ(f.pos(), at) << "no steering after the win";
    EXPECT_GT(f.health()->value(), 60) << "healing goes on";

    f.pm()->TakeDamage(200);
    EXPECT_TRUE(f.pm()->dead);
    f.StepSeconds(2.1f);
    EXPECT_FALSE(f.pm()->dead);
    EXPECT_EQ(f.Count("onBeinRevived"), 1);
}

TEST(PlayerMovementMatchEnd, AfterALossTheCharacterStandsWithoutTouchingTheAnimator) {
    PlayerFixture f;
    f.stick()->SetInput(1, 0);
    f.Step();
    EXPECT_TRUE(f.animator()->GetBool("Move"));
    f.match()->lost = true;
    Vector3 at = f.pos();
    // During play, releasing the stick would clear Move in the next frame. That it stays set shows
    // the animator is no longer written to after a loss.
    f.stick()->Release();
    f.StepSeconds(1);
    EXPECT_EQ(f.pos(), at);
    EXPECT_TRUE(f.animator()->GetBool("Move")) << "left as it was";
    EXPECT_FALSE(f.animator()->GetBool("Dance"));
}

TEST(PlayerMovementLevelData, RequiredReferencesAreReportedAtLoad) {
    auto errors = LoadErrors(R"({ "objects": [ { "id": "p", "components": [ { "type": "PlayerMovement" } ] } ] })");
    // Joined into one text, so the check depends neither on the order of the messages nor on how
    // they are split up.
    std::string all;
    for (auto& e : errors) all += e + "\n";
    // startingMotionCamera is not listed because it may be missing: the intro mode test loads a
    // level without it.
    for (const char* field : {"_heathSlider", "_joyStick", "_animator", "spawnPoint", "respawnTimerObject",
                              "respawnTimeText", "respawnTimeSlider"})
        EXPECT_NE(all.find(field), std::string::npos) << field << " in:\n" << all;
}

}  // namespace

}  // namespace player_movement_test
