/*
 * Spawns pickups in small scenes built from JSON strings and follows them from the drop into a
 * backpack. Most tests construct Pickups, which loads the scene and its templates and runs one
 * frame; they then call Spawn, advance simulated time with Run, and read positions, backpack
 * counts, recorded haptic calls and live pop-ups. The scene only advances inside Run, so a check
 * sees the state at a known time. A Ref that turns false shows that its object was destroyed. The
 * parameterized ScorePopUp tests do without Pickups and call SetScore directly on a pop-up
 * generated from an icon pattern.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/data/LevelLoader.h"
#include "engine/services/Services.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/economy/BackPack.h"
#include "game/economy/CollectableScoreVisualizer.h"
#include "game/economy/DroppedResource.h"
#include "game/match/SettingsManager.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestNames.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace dropped_resource_test {

namespace {

constexpr float kDt = 1.0f / 50;  // one physics step per frame

// The amount is drawn from minValue up to, but not including, maxValue. Tests that need an exact
// count therefore pass neighbouring bounds: (1, 2) gives 1 and (4, 5) gives 4.
std::string PickupTemplate(int minValue, int maxValue, float speed = 5, bool dontCollect = false) {
    return R"({"name": "Pickup", "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.2},
        {"type": "DroppedResource", "_resourceType": "Wood", "_scoreVisualizer": "templates/popup",
         "_minValue": )" + std::to_string(minValue) + R"(, "_maxValue": )" + std::to_string(maxValue) +
           R"(, "moveSpeed": )" + std::to_string(speed) + R"(, "dontCollectAutomaticly": )" +
           (dontCollect ? "true" : "false") + "}]}";
}

// A pop-up whose stone icon is the one shown by default.
const char* kPopUp = R"({"id": "popup", "name": "PopUp", "components": [
    {"type": "Text", "text": ""},
    {"type": "CollectableScoreVisualizer", "scoreText": "#popup:Text",
     "_stoneIcon": "#stone", "_woodIcon": "#wood", "_goldIcon": "#gold", "_ironIcon": "#iron"}],
  "children": [{"id": "stone"}, {"id": "wood", "active": false}, {"id": "gold", "active": false},
               {"id": "iron", "active": false}]})";

// Gather lasts 0.1 s, which is 5 frames at kDt, and then falls back to the looping Idle.
const char* kAssets = R"({"controllers": {"DroppedResourceTestCharacter": {"states": {"Idle": {"length": 1, "loop": true},
    "Gather": {"length": 0.1, "next": "Idle"}}}}})";

// A character with a backpack and a collector; `at` as "[x, y, z]".
std::string Character(const std::string& id, int team, const std::string& at) {
    // The id names the object and is repeated in the "#id:Animator" and "#id:BackPack" references,
    // which tie the components of one character together. Two characters in a scene therefore need
    // different ids. The tests use team 0 for the player and team 1 for the enemy.
    return R"({"id": ")" + id + R"(", "position": )" + at + R"(, "components": [
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "Animator", "controller": "DroppedResourceTestCharacter"},
        {"type": "BackPack", "dontUpdateUi": true, "teamId": )" + std::to_string(team) + R"(, "_animator": "#)" + id +
           R"(:Animator"},
        {"type": "Collector", "teamId": )" + std::to_string(team) + R"(, "backpack": "#)" + id + R"(:BackPack"}]})";
}

// `more` is pasted straight after the player object inside the array, so a non-empty value must
// start with a comma or the JSON breaks.
std::string Scene(const std::string& more = "") {
    return R"({"objects": [
        {"id": "cam", "tag": "MainCamera", "position": [0, 10, -10], "components": [{"type": "Camera"}]},
        {"id": "settings", "components": [{"type": "SettingsManager", "audio_on_off": "#settings.audio:Toggle",
            "music_on_off": "#settings.music:Toggle", "vibration_on_off": "#settings.vibration:Toggle"}],
         "children": [{"id": "settings.audio", "components": [{"type": "Toggle"}]},
                      {"id": "settings.music", "components": [{"type": "Toggle"}]},
                      {"id": "settings.vibration", "components": [{"type": "Toggle"}]}]},
        )" + Character("player", 0, "[0, 0, 10]") +
           more + "]}";
}

// One running scene with its player at (0, 0, 10). Each test, and each case in a loop, builds its
// own, so backpack totals and recorded calls do not carry over.
struct Pickups {
    SceneFixture f;
    explicit Pickups(const std::string& pickup, const std::string& more = "", uint64_t seed = 3)
        : f(Scene(more), seed, {{"templates/pickup", pickup}, {"templates/popup", kPopUp}}, kAssets) {
        // One frame runs before vibration is switched on, so the switch is set after the settings
        // have had their first frame and not before it.
        f.Step(1, kDt);
        SetVibration(true);
    }
    void SetVibration(bool on) {
        // The settings write the switch back into the flag every few frames: set both.
        if (auto* toggle = f.Get<Toggle>("settings.vibration")) toggle->SetIsOn(on);
        if (SettingsManager::Instance) SettingsManager::Instance->_vibration = on;
    }
    // Creates a pickup as a node does: at `at`, owned by `owner`'s backpack, dropping to `drop`.
    DroppedResource* Spawn(Vector3 at, const std::string& owner, Vector3 drop) {
        auto& entry = f.data->Template("templates/pickup");
        EXPECT_TRUE(entry.tmpl && entry.errors.empty());
        GameObject* go = f.world.Instantiate(*entry.tmpl, at, Quaternion::identity());
        auto* d = go->GetComponent<DroppedResource>();
        // Owner and drop pose are filled in after Instantiate but before the next frame, so the
        // pickup's first move already heads for the right point. An empty owner leaves it without
        // a backpack.
        if (!owner.empty()) d->ownerBackPack = f.Get<BackPack>(owner);
        d->spawnPose = drop;
        return d;
    }
    void Run(float seconds) { f.StepSeconds(seconds, kDt); }
    BackPack& pack(const std::string& id) { return *f.Get<BackPack>(id); }
    // Counts the recorded haptic calls of one strength since the scene began. The count never goes
    // down, so a test with two pickups compares running totals.
    size_t haptics(const std::string& strength = "light") {
        size_t n = 0;
        for (auto& c : RecordingServices::Of(f.world)->calls->Calls("haptics"))
            if (c.args.value("strength", "") == strength) ++n;
        return n;
    }
    // Finds the pop-ups that exist now, so an expired one is no longer counted.
    std::vector<CollectableScoreVisualizer*> popUps() { return FindObjectsOfType<CollectableScoreVisualizer>(); }
};

// Walks through the whole life of one pickup at 2 units/s: drop, rest, flight, collection. The
// checks are spaced in time so that each one falls inside a single phase.
TEST(DroppedResource, DropsThenFliesIntoTheBackpackWithPopUpAndVibration) {
    Pickups p(PickupTemplate(1, 3, 2));
    Ref<DroppedResource> d = p.Spawn({0, 0, 0}, "player", {1, 0, 0});
    EXPECT_TRUE(d->droppingToSpawnPose());
    p.Run(0.2f);
    EXPECT_NEAR(d->transform()->position().x, 0.4f, 0.05f);  // 2 units/s toward the drop pose
    // 0.6 s in total would cover 1.2 units, yet the drop pose is only 1 unit away, so this also
    // checks that the pickup stops there without overshooting. It still counts as dropping while
    // it rests.
    p.Run(0.4f);
    EXPECT_EQ(d->transform()->position(), Vector3(1, 0, 0));  // rests there
    EXPECT_TRUE(d->droppingToSpawnPose());
    // At 0.9 s the rest is over and the flight to the owner has begun.
    p.Run(0.3f);
    EXPECT_TRUE(d->homing());
    float before = Vector3::Distance(d->transform()->position(), {0, 0, 10});
    p.Run(0.5f);
    ASSERT_TRUE(d);
    EXPECT_LT(Vector3::Distance(d->transform()->position(), {0, 0, 10}), before);
    EXPECT_EQ(p.pack("player").woods, 0);

    // The flight of about 10 units takes some 5 s at this speed. The remaining time outlasts the
    // pop-up's two seconds as well, so neither pickup nor pop-up is left at the end.
    p.Run(9);
    EXPECT_FALSE(d);
    int woods = p.pack("player").woods;
    EXPECT_TRUE(woods == 1 || woods == 2) << woods;
    EXPECT_EQ(p.haptics("light"), 1u);
    auto pops = p.popUps();
    EXPECT_EQ(pops.size(), 0u);  // the pop-up is long gone
}

// The pickup starts 0.1 units from the player and flies at 50 units/s, one unit per frame, so the
// moment of collection is known to within a frame or two. The pop-up's lifetime is measured from
// there.
TEST(DroppedResource, PopUpShowsAmountFacesTheCameraAndLivesTwoSeconds) {
    Pickups p(PickupTemplate(4, 5, 50));
    p.Spawn({0, 0, 9.9f}, "player", {0, 0, 9.9f});
    p.Run(0.8f);
    p.Run(2 * kDt);  // homing; arrives within a frame
    ASSERT_EQ(p.pack("player").woods, 4);
    auto pops = p.popUps();
    ASSERT_EQ(pops.size(), 1u);
    Ref<GameObject> pop = pops[0]->gameObject();
    Vector3 at = pop->transform()->position();
    // The height is fixed while x and z may be scattered by up to half a unit around the player at
    // (0, 0, 10), hence a tight check on y and ranges for the others.
    EXPECT_NEAR(at.y, 1.25f, 1e-4f);
    EXPECT_LE(std::abs(at.x), 0.5f);
    EXPECT_LE(std::abs(at.z - 10), 0.5f);
    EXPECT_EQ(pop->GetComponent<Text>()->text, "+4");
    // The wood icon replaces the template's default stone icon.
    auto child = [&](int i) { return pop->transform()->GetChild(i)->gameObject()->activeSelf(); };
    // Child indices follow the order in kPopUp: stone, wood, gold, iron.
    EXPECT_FALSE(child(0));
    EXPECT_TRUE(child(1));
    EXPECT_FALSE(child(2));
    EXPECT_FALSE(child(3));

    p.Run(0.5f);
    Vector3 toCam = (p.f.Obj("cam")->transform()->position() - pop->transform()->position()).normalized();
    // Both vectors have length 1, so a dot product near 1 means that the pop-up's forward axis
    // points at the camera.
    EXPECT_GT(Vector3::Dot(pop->transform()->forward(), toCam), 0.999f);
    // The pop-up is now about 1.8 s old and must still exist; the next 0.3 s takes it past 2 s.
    p.Run(1.3f);
    EXPECT_TRUE(pop);
    p.Run(0.3f);
    EXPECT_FALSE(pop);
}

// Checks both directions: no amount outside the allowed set, and each allowed amount seen at least
// once. For 1..3 that means 1 and 2 but never 3; for 2..2 it means 2, so equal bounds are valid
// and give that value.
TEST(DroppedResource, AmountIsDrawnBelowTheMaximum) {
    struct Case {
        int minValue, maxValue;
        std::set<int> allowed;
    };
    for (const Case& c : {Case{1, 3, {1, 2}}, Case{2, 2, {2}}}) {
        Pickups p(PickupTemplate(c.minValue, c.maxValue, 50));
        std::set<int> seen;
        // Forty draws make it practically impossible to miss one of two values by chance, and the
        // default seed is the same on every run.
        for (int i = 0; i < 40; ++i) {
            int before = p.pack("player").woods;
            p.Spawn({0, 0, 9.9f}, "player", {0, 0, 9.9f});
            // 0.9 s covers the rest and the very short flight, so one pickup is in the backpack
            // before the next is spawned and the difference belongs to it alone.
            p.Run(0.9f);
            int added = p.pack("player").woods - before;
            EXPECT_TRUE(c.allowed.count(added)) << added;
            seen.insert(added);
        }
        EXPECT_EQ(seen, c.allowed) << c.minValue << ".." << c.maxValue;
    }
}

// A collector of team 1 receives the resource, but neither the vibration nor the pop-up that the
// player's side gets.
TEST(DroppedResource, EnemySidePickupAddsSilently) {
    Pickups p(PickupTemplate(1, 2, 50), "," + Character("enemy", 1, "[20, 0, 0]"));
    p.Spawn({20, 0, 0.1f}, "enemy", {20, 0, 0.1f});
    p.Run(1);
    EXPECT_EQ(p.pack("enemy").woods, 1);
    EXPECT_EQ(p.haptics("light"), 0u);
    EXPECT_TRUE(p.popUps().empty());
}

TEST(DroppedResource, VibratesOnlyWhileVibrationIsOn) {
    Pickups p(PickupTemplate(1, 2, 50));
    p.SetVibration(false);
    p.Spawn({0, 0, 9.9f}, "player", {0, 0, 9.9f});
    p.Run(1);
    EXPECT_EQ(p.pack("player").woods, 1);
    EXPECT_EQ(p.haptics("light"), 0u);
    // One second after the spawn the pop-up is still within its two seconds, so it can be counted
    // here.
    EXPECT_EQ(p.popUps().size(), 1u);  // the pop-up does not depend on the setting
    p.SetVibration(true);
    p.Spawn({0, 0, 9.9f}, "player", {0, 0, 9.9f});
    p.Run(1);
    EXPECT_EQ(p.haptics("light"), 1u);
}

// Removes the settings object while the scene runs. Collection must still work when there is no
// SettingsManager instance to ask about vibration.
TEST(DroppedResource, NoSettingsMeansNoVibration) {
    Pickups p(PickupTemplate(1, 2, 50));
    Destroy(p.f.Obj("settings"));
    p.Run(kDt);
    ASSERT_FALSE(SettingsManager::Instance);
    p.Spawn({0, 0, 9.9f}, "player", {0, 0, 9.9f});
    p.Run(1);
    EXPECT_EQ(p.pack("player").woods, 1);
    EXPECT_EQ(p.haptics("light"), 0u);
}

// The pickup flies at height 0.5, inside the enemy's capsule, which reaches from 0 to 1.8.
// Touching it changes the owner in flight, so the wood goes to the enemy and the player, whose
// pickup it was, gets nothing.
TEST(DroppedResource, EnemyTouchingAPickupInFlightTakesItOver) {
    // The enemy stands on the pickup's way to the player.
    Pickups p(PickupTemplate(1, 2, 4), "," + Character("enemy", 1, "[0, 0, 5]"));
    Ref<DroppedResource> d = p.Spawn({0, 0.5f, 0}, "player", {0, 0.5f, 0});
    p.Run(5);
    EXPECT_FALSE(d);
    EXPECT_EQ(p.pack("enemy").woods, 1);
    EXPECT_EQ(p.pack("player").woods, 0);
    EXPECT_EQ(p.haptics("light"), 0u);
}

// The enemy stands at the spawn point, so the touch comes at once. Ownership changes immediately,
// but the movement state does not: at 1 unit/s the pickup is near z = -0.4 after 0.4 s, on its way
// to -0.5. Only after the drop does it fly to its new owner.
TEST(DroppedResource, TouchDuringTheDropStillFinishesTheDrop) {
    Pickups p(PickupTemplate(1, 2, 1), "," + Character("enemy", 1, "[0, 0, 0]"));
    Ref<DroppedResource> d = p.Spawn({0, 0.5f, 0}, "player", {0, 0.5f, -0.5f});
    p.Run(0.4f);
    EXPECT_EQ(d->ownerBackPack.get(), p.f.Get<BackPack>("enemy"));
    EXPECT_TRUE(d->droppingToSpawnPose());
    EXPECT_LT(d->transform()->position().z, -0.3f);  // still heading for its drop pose
    p.Run(3);
    EXPECT_FALSE(d);
    EXPECT_EQ(p.pack("enemy").woods, 1);
}

// With dontCollectAutomaticly set and no drop pose given, a pickup placed by the level is neither
// dropping nor homing. It stays exactly where it was placed until a collector touches it.
TEST(DroppedResource, PlacedPickupWaitsUntilTouched) {
    Pickups p(PickupTemplate(1, 2, 3, true),
              R"(, {"template": "templates/pickup", "id": "placed", "position": [0, 0.5, 4]})");
    Ref<DroppedResource> d = p.f.Get<DroppedResource>("placed");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->droppingToSpawnPose());
    EXPECT_FALSE(d->homing());
    p.Run(2);
    EXPECT_EQ(d->transform()->position(), Vector3(0, 0.5f, 4));
    // The player walks onto it.
    p.f.Obj("player")->transform()->SetPosition({0, 0, 4});
    p.Run(2);
    EXPECT_FALSE(d);
    EXPECT_EQ(p.pack("player").woods, 1);
}

// Covers two ways of having no owner: none was ever set, or the owner was destroyed. Either way
// the pickup stays in the world and goes to the next collector that touches it.
TEST(DroppedResource, OwnerlessOrOrphanedPickupRestsUntilANewOwnerComes) {
    Pickups p(PickupTemplate(1, 2, 3), "," + Character("enemy", 1, "[30, 0, 0]"));
    Ref<DroppedResource> loose = p.Spawn({0, 0.5f, 0}, "", {0, 0.5f, 0});
    Ref<DroppedResource> orphan = p.Spawn({0, 0.5f, 1}, "enemy", {0, 0.5f, 1});
    p.Run(1);
    Destroy(p.f.Obj("enemy"));
    p.Run(2);
    ASSERT_TRUE(loose && orphan);
    EXPECT_EQ(loose->transform()->position(), Vector3(0, 0.5f, 0));
    // The orphan may have started toward the enemy before the enemy vanished, so its resting place
    // is read here instead of being assumed to be the spawn point. The player is later sent to
    // this spot.
    Vector3 orphanAt = orphan->transform()->position();
    p.Run(1);
    EXPECT_EQ(orphan->transform()->position(), orphanAt);
    p.f.Obj("player")->transform()->SetPosition({0, 0, 0});
    p.Run(1);
    EXPECT_FALSE(loose);
    p.f.Obj("player")->transform()->SetPosition({orphanAt.x, 0, orphanAt.z});
    p.Run(1);
    EXPECT_FALSE(orphan);
    EXPECT_EQ(p.pack("player").woods, 2);
}

// The template leaves out _scoreVisualizer on purpose. The mistake must be reported at load time,
// with the field's name in the first message.
TEST(DroppedResource, PickupTemplateNeedsItsPopUp) {
    auto errors = LoadErrors(R"({"objects": [{"template": "templates/pickup"}]})",
                             {{"templates/pickup", R"({"components": [{"type": "DroppedResource"}]})"}});
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("_scoreVisualizer"), std::string::npos) << errors[0];
}

// SetScore is also called by buildings with their own pop-up templates.
struct PopUpCase {
    // One character per icon in the order stone, wood, gold, iron: 1 is active, 0 is inactive, -
    // leaves the icon out of the template.
    const char* children;  // icons of the template
    // Chooses the SetScore overload: true passes expectText as a string, false passes the number
    // 7, which is shown as "+7".
    bool textVersion;
    ResourceType type;
    const char* expectText;
    const char* expectIcons;  // stone, wood, gold, iron: 1 shown, 0 hidden, - absent
};

class ScorePopUp : public ::testing::TestWithParam<PopUpCase> {};

// Builds a template from the pattern, calls SetScore once and reads the icons back as a pattern of
// the same form, so a failure shows both patterns side by side.
TEST_P(ScorePopUp, SetsTextAndIcons) {
    const PopUpCase& c = GetParam();
    std::string popUp = R"({"id": "pop", "components": [{"type": "Text"}, {"type": "CollectableScoreVisualizer",
        "scoreText": "#pop:Text")";
    std::string children;
    const char* names[] = {"stone", "wood", "gold", "iron"};
    const char* fields[] = {"_stoneIcon", "_woodIcon", "_goldIcon", "_ironIcon"};
    for (int i = 0; i < 4; ++i) {
        // An absent icon gets neither a reference nor a child object, which leaves that field of
        // the component unset.
        if (c.children[i] == '-') continue;
        popUp += std::string(R"(, ")") + fields[i] + R"(": "#)" + names[i] + "\"";
        if (!children.empty()) children += ", ";
        children += std::string(R"({"id": ")") + names[i] + R"(", "active": )" + (c.children[i] == '1' ? "true" : "false") +
                    "}";
    }
    popUp += "}], \"children\": [" + children + "]}";
    SceneFixture f(R"({"objects": [{"template": "templates/pop", "id": "p"}]})", 1, {{"templates/pop", popUp}});
    auto* v = f.Get<CollectableScoreVisualizer>("p");
    ASSERT_TRUE(v);
    if (c.textVersion) v->SetScore(std::string(c.expectText), c.type);
    else v->SetScore(7, c.type);
    EXPECT_EQ(v->GetComponent<Text>()->text, c.expectText);
    std::string icons;
    // Counts only the icons that exist, because absent ones take up no child index. With "0-11"
    // the children are stone, gold and iron, so gold is child 1 although i is 2.
    int child = 0;
    for (int i = 0; i < 4; ++i) {
        if (c.children[i] == '-') {
            icons += '-';
            continue;
        }
        icons += v->transform()->GetChild(child++)->gameObject()->activeSelf() ? '1' : '0';
    }
    EXPECT_EQ(icons, c.expectIcons);
}

INSTANTIATE_TEST_SUITE_P(
    DroppedResource, ScorePopUp,
    ::testing::Values(
        PopUpCase{"1000", false, ResourceType::Gold, "+7", "0010"},
        PopUpCase{"0100", false, ResourceType::Iron, "+7", "0001"},
        PopUpCase{"0110", false, ResourceType::Gem, "+7", "0110"},              // gems keep the defaults
        PopUpCase{"0000", false, static_cast<ResourceType>(9), "+7", "0000"},  // so do unknown kinds
        PopUpCase{"1000", true, ResourceType::Gem, "+10%", "0010"},            // text and gem: gold icon
        PopUpCase{"0010", true, ResourceType::Stone, "+5%", "1000"},
        PopUpCase{"1000", true, ResourceType::Wood, "+5%", "0100"},
        PopUpCase{"----", true, ResourceType::Stone, "+12%", "----"},          // no icons: text still shown
        PopUpCase{"0-11", true, ResourceType::Stone, "+3%", "1-11"}),
    [](const ::testing::TestParamInfo<PopUpCase>& info) {
        // Googletest demands unique names made of letters, digits and underscores. The name joins
        // the fields that tell cases apart, and CaseName is given the raw text, including + and %.
        const PopUpCase& c = info.param;
        return CaseName(std::string("icons_") + c.children + (c.textVersion ? "_text_" : "_number_") + "type" +
                        std::to_string(static_cast<int>(c.type)) + "_" + c.expectText);
    });         // stops at the first missing icon

}  // namespace

}  // namespace dropped_resource_test
