/*
 * Runs the health rules shared by PlayerMovement and EnemyController against both characters in
 * one scene. The scene text is put together in code, with a counter object for each hook of each
 * character, and CharactersFixture loads it and steps once. The tests then hit or shield a
 * character, step the clock and compare the bar's value and the hook counts. Adding a row to
 * kCharacters or a name to kHooks extends the scene, as the loops build everything from these
 * tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace character_health_test {

// Counts how often a level hook reached it.
class CharacterHealthTestCounter : public Component {
public:
    int calls = 0;
    void Hit() { ++calls; }
    // The scene text calls the method by this registered name, so it must match the ".Hit" in the
    // hook strings.
    static void Describe(TypeBuilder<CharacterHealthTestCounter>& t) { t.Method("Hit", &CharacterHealthTestCounter::Hit); }
};
STONEWOOD_COMPONENT(CharacterHealthTestCounter, "CharacterHealthTestCounter");

namespace {

// Each name serves twice: as the field on the character and as the last part of the counter's id.
const char* kHooks[] = {"onTakeDamage", "onHealing", "onHealingStops", "onShieldingStarts", "onShieldingEnds"};

// The two characters, each with its own bar and with every shared hook bound to a counter
// named "<id>.<hook>". There is no match, so neither walks nor waits for anything.
struct CharacterCase {
    const char* id;
    const char* type;
    // Raw JSON members that only this character needs. They are pasted between a comma and the
    // hooks, which bring their own leading comma, so the text must neither begin nor end with one.
    const char* ownFields;
};
const CharacterCase kCharacters[] = {
    {"player", "PlayerMovement",
     R"("_joyStick": "#stick:Joystick", "respawnTimerObject": "#panel", "respawnTimeText": "#countdownText:Text",
        "respawnTimeSlider": "#countdownBar:CustomSlider")"},
    {"leader", "EnemyController", R"("teamId": 1)"},
};

std::string CharactersScene() {
    std::string objects = R"(
      {"id": "spawn", "position": [10, 0, 10]},
      {"id": "stick", "components": [{"type": "Joystick"}]},
      {"id": "panel", "active": false},
      {"id": "countdownText", "components": [{"type": "Text"}]},
      {"id": "countdownBar", "components": [{"type": "Image"}, {"type": "CustomSlider", "maxValue": 1}]})";
    for (const CharacterCase& c : kCharacters) {
        const std::string id = c.id;
        std::string hooks;
        for (const char* h : kHooks) {
            // For the player and onHealing this gives: , "onHealing": [{"call":
            // "#player.onHealing:CharacterHealthTestCounter.Hit"}]. The leading comma lets the
            // pieces be joined without a special case for the first.
            hooks += std::string(", \"") + h + "\": [{\"call\": \"#" + id + "." + h + ":CharacterHealthTestCounter.Hit\"}]";
            objects += R"(, {"id": ")" + id + "." + h + R"(", "components": [{"type": "CharacterHealthTestCounter"}]})";
        }
        objects += R"(, {"id": ")" + id + R"(.bar", "components": [
              {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100},
              {"type": "HealthBar", "healthSlider": "#)" + id + R"(.bar:Slider"}]},
          {"id": ")" + id + R"(", "components": [{"type": "Animator"},
              {"type": ")" + c.type + R"(", "respawnTime": 2, "_heathSlider": "#)" + id + R"(.bar:HealthBar",
               "_animator": "#)" + id + R"(:Animator", "spawnPoint": "#spawn", )" + c.ownFields + hooks + "}]}";
    }
    return R"({"objects": [)" + objects + "]}";
}

struct CharactersFixture : SceneFixture {
    // The first step is part of the setup, so hooks fired once per frame already have a count when
    // a test begins.
    CharactersFixture() : SceneFixture(CharactersScene()) { Step(); }
    // Looks the component up by its base class, which is what lets one test body serve both
    // characters.
    CharacterHealth* Of(const CharacterCase& c) { return Get<CharacterHealth>(c.id); }
    float Health(const CharacterCase& c) { return Get<Slider>(std::string(c.id) + ".bar")->value(); }
    int Count(const CharacterCase& c, const char* hook) {
        return Get<CharacterHealthTestCounter>(std::string(c.id) + "." + hook)->calls;
    }
    // Sends the hit by method name, so the test need not know which of the two classes receives
    // it.
    void Hit(const CharacterCase& c, int damage) { SendMessage(Obj(c.id), "TakeDamage", damage); }
};

TEST(CharacterHealth, AHitPausesHealingForThreeSecondsThenHealingGrowsWithTheClock) {
    for (const CharacterCase& c : kCharacters) {
        SCOPED_TRACE(c.type);
        CharactersFixture f;
        EXPECT_GT(f.Count(c, "onHealingStops"), 0) << "full health fires the stop hook every frame";
        f.Hit(c, 40);
        EXPECT_FLOAT_EQ(f.Health(c), 60);
        EXPECT_EQ(f.Count(c, "onTakeDamage"), 1);

        int frames = 0;
        // The limit of 400 only ends the loop if healing never starts; the frame count below then
        // fails the test.
        while (f.Count(c, "onHealing") == 0 && frames < 400) {
            f.Step();
            ++frames;
            if (f.Count(c, "onHealing") == 0) {
                EXPECT_FLOAT_EQ(f.Health(c), 60);
            }
        }
        // Three seconds at 60 frames per second, give or take a frame for rounding in the clock.
        EXPECT_NEAR(frames, 180, 1);
        const float h0 = f.Health(c);
        f.Step();
        // At about 3 seconds on the clock, one frame adds roughly 0.0025 * 3 = 0.0075.
        EXPECT_NEAR(f.Health(c) - h0, 0.0025f * static_cast<float>(f.world.time()), 1e-3)
            << "per frame, 0.0025 times the clock";

        // Health is just above 60 here, so a hit of 100 is sure to kill.
        f.Hit(c, 100);
        EXPECT_TRUE(f.Of(c)->dead);
        const int stops = f.Count(c, "onHealingStops");
        // Three frames are far short of the respawn time of 2 seconds, so the character is still
        // dead at the check.
        f.Step(3);
        EXPECT_EQ(f.Count(c, "onHealingStops"), stops + 3) << "the dead do not heal";
    }
}

TEST(CharacterHealth, AShieldIgnoresHitsForFiveSeconds) {
    for (const CharacterCase& c : kCharacters) {
        SCOPED_TRACE(c.type);
        CharactersFixture f;
        f.Of(c)->Shield();
        EXPECT_EQ(f.Count(c, "onShieldingStarts"), 1);
        f.Hit(c, 30);
        EXPECT_FLOAT_EQ(f.Health(c), 100);
        // An ignored hit does not fire the hook either, not only leave the health alone.
        EXPECT_EQ(f.Count(c, "onTakeDamage"), 0);
        f.StepSeconds(4.9f);
        f.Hit(c, 30);
        EXPECT_FLOAT_EQ(f.Health(c), 100);
        // Now 5.1 seconds in: the two checks bracket the shield's 5 seconds with a tenth on either
        // side.
        f.StepSeconds(0.2f);
        EXPECT_EQ(f.Count(c, "onShieldingEnds"), 1);
        f.Hit(c, 30);
        EXPECT_FLOAT_EQ(f.Health(c), 70);
        EXPECT_EQ(f.Count(c, "onTakeDamage"), 1);
    }
}

}  // namespace
}  // namespace character_health_test
