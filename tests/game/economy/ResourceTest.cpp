/*
 * Hits a resource node in a JSON-built scene and checks what comes out: pickups, hooks, feedback,
 * exhaustion, reset, pushing and the effect on AI brains. Node loads the scene from NodeOptions,
 * and Hit calls GatherResource directly, so neither distance nor the gather animation decides
 * whether a hit lands. The node's hooks are wired to a probe component that records a mark per
 * call, which lets tests count hooks and compare their order. Run advances time for delayed
 * effects such as the reset; the immediate effects of a hit are checked before any frame passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/services/Services.h"
#include "engine/ui/Toggle.h"
#include "game/ai/AiBrain.h"
#include "game/economy/BackPack.h"
#include "game/economy/Collector.h"
#include "game/economy/DroppedResource.h"
#include "game/economy/Resource.h"
#include "game/match/SettingsManager.h"
#include "game/presentation/CameraShake.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestNames.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace resource_test {

namespace {

// 50 frames per second, so a wait of 0.2 s is 10 frames.
constexpr float kDt = 1.0f / 50;

// Receives the calls of the node's hooks. Scenes refer to it by its registered type name and to
// Mark through the description below, so both names must match the string built in Hook.
class ResourceTestProbe : public Component {
public:
    // Kept in call order, because one test checks which hook ran before which.
    std::vector<std::string> marks;
    void Mark(const std::string& m) { marks.push_back(m); }
    int Count(const std::string& m) const { return static_cast<int>(std::count(marks.begin(), marks.end(), m)); }
    static void Describe(TypeBuilder<ResourceTestProbe>& t) { t.Method("Mark", &ResourceTestProbe::Mark); }
};
STONEWOOD_COMPONENT(ResourceTestProbe, "ResourceTestProbe");

// Pickups that never move, so every one spawned stays countable.
const char* kPickup = R"({"name": "Pickup", "components": [
    {"type": "DroppedResource", "_resourceType": "Stone", "_minValue": 1, "_maxValue": 2, "moveSpeed": 0,
     "_scoreVisualizer": "templates/popup"}]})";
const char* kPopUp = R"({"id": "popup", "components": [{"type": "Text"},
    {"type": "CollectableScoreVisualizer", "scoreText": "#popup:Text"}]})";
// The hit and gather states last 0.1 s and return to Idle, so an animation check right after a hit
// sees the hit state, and one half a second later sees Idle.
const char* kAssets = R"({"controllers": {
    "ResourceTestNode": {"states": {"Idle": {"length": 1, "loop": true},
                                    "Resource Hit": {"length": 0.1, "next": "Idle"}}},
    "ResourceTestCharacter": {"states": {"Idle": {"length": 1, "loop": true},
                                         "Gather": {"length": 0.1, "next": "Idle"}}}}})";

// Returns a JSON list with one call that records `mark` on the probe. It works only in scenes with
// an object whose id is "probe", which Scene adds.
std::string Hook(const std::string& mark) {
    return R"([{"call": "#probe:ResourceTestProbe.Mark", "arg": ")" + mark + R"("}])";
}

// `extra` holds further components for the same object and must start with a comma. The leader's
// test uses it to put an AiBrain on the gatherer itself.
std::string Character(const std::string& id, int team, const std::string& at, const std::string& extra = "") {
    return R"({"id": ")" + id + R"(", "position": )" + at + R"(, "components": [
        {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "Animator", "controller": "ResourceTestCharacter"},
        {"type": "BackPack", "dontUpdateUi": true, "teamId": )" + std::to_string(team) + R"(, "_animator": "#)" + id +
           R"(:Animator"},
        {"type": "Collector", "teamId": )" + std::to_string(team) + R"(, "backpack": "#)" + id + R"(:BackPack"})" +
           extra + "]}";
}

struct NodeOptions {
    // 0 means that the node is never exhausted.
    int maxHits = 3;
    // Seconds from exhaustion to reset.
    float resetDelay = 2;
    // JSON list of entries with numberOfHit and onHitEvent.
    std::string hitEvents = "[]";
    // Euler angles in degrees; the node pushes along its forward axis, so this sets the push
    // direction.
    std::string rotation = "[0, 0, 0]";
    std::string more;  // further objects, each starting with ","
};

// Puts the node at the origin with a trigger of radius 3. The player at (1.5, 0, -2.25) is about
// 2.7 from the centre and so starts inside it.
std::string Scene(const NodeOptions& o) {
    return R"({"objects": [
        {"id": "probe", "components": [{"type": "ResourceTestProbe"}]},
        {"id": "cam", "tag": "MainCamera", "position": [0, 10, -10],
         "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
        {"id": "settings", "components": [{"type": "SettingsManager", "audio_on_off": "#settings.audio:Toggle",
            "music_on_off": "#settings.music:Toggle", "vibration_on_off": "#settings.vibration:Toggle"}],
         "children": [{"id": "settings.audio", "components": [{"type": "Toggle"}]},
                      {"id": "settings.music", "components": [{"type": "Toggle"}]},
                      {"id": "settings.vibration", "components": [{"type": "Toggle"}]}]},
        {"id": "rock", "position": [0, 0, 0], "rotation": )" +
           o.rotation + R"(, "components": [
            {"type": "SphereCollider", "isTrigger": true, "radius": 3},
            {"type": "Animator", "controller": "ResourceTestNode"},
            {"type": "Resource", "resourceType": "Stone", "requiredTool": "PickAxe",
             "_resourcePrefab": "templates/pickup", "_animator": "#rock:Animator", "_spawnOffset": [0, 1, 0.5],
             "_maxHits": )" + std::to_string(o.maxHits) +
           R"(, "_resetingDelay": )" + std::to_string(o.resetDelay) + R"(, "customHitEvents": )" + o.hitEvents +
           R"(, "onGathering": )" + Hook("gathering") + R"(, "onBeingDestroyed": )" + Hook("destroyed") +
           R"(, "onBeingReset": )" + Hook("reset") + R"(, "onDisablingPush": )" + Hook("pushEnds") + R"(}]},
        )" + Character("player", 0, "[1.5, 0, -2.25]") +
           o.more + "]}";
}

// A running scene around one node, built afresh for each test. The accessors look components up
// again on each call and dereference the result, so they may only be used while the object exists.
struct Node {
    SceneFixture f;
    explicit Node(const NodeOptions& o = {}, uint64_t seed = 5)
        : f(Scene(o), seed, {{"templates/pickup", kPickup}, {"templates/popup", kPopUp}}, kAssets) {
        f.Step(1, kDt);
        SetVibration(true);
    }
    // The settings write the switch back into the flag every few frames: set both.
    void SetVibration(bool on) {
        if (auto* toggle = f.Get<Toggle>("settings.vibration")) toggle->SetIsOn(on);
        if (SettingsManager::Instance) SettingsManager::Instance->_vibration = on;
    }
    Resource& rock() { return *f.Get<Resource>("rock"); }
    Collector* collector(const std::string& id = "player") { return f.Get<Collector>(id); }
    ResourceTestProbe& probe() { return *f.Get<ResourceTestProbe>("probe"); }
    std::vector<DroppedResource*> pickups() { return FindObjectsOfType<DroppedResource>(); }
    // Hits and returns the number of pickups the hit spawned.
    int Hit(const std::string& who = "player") {
        // The difference is exact because no frame runs between the two counts: nothing else can
        // spawn or remove a pickup meanwhile.
        size_t before = pickups().size();
        rock().GatherResource(collector(who));
        return static_cast<int>(pickups().size() - before);
    }
    void Run(float seconds) { f.StepSeconds(seconds, kDt); }
    size_t Haptics(const std::string& strength) {
        size_t n = 0;
        for (auto& c : RecordingServices::Of(f.world)->calls->Calls("haptics"))
            if (c.args.value("strength", "") == strength) ++n;
        return n;
    }
};

// Each hit yields 3 or 4 pickups, so three hits give between 9 and 12. The third hit exhausts the
// node, and the hit count stays at 3 until the reset returns it to 0.
TEST(Resource, ThreeHitNodeSpawnsNineToTwelveThenRestsUntilReset) {
    Node n;
    int total = 0;
    for (int i = 1; i <= 3; ++i) {
        int spawned = n.Hit();
        EXPECT_TRUE(spawned == 3 || spawned == 4) << spawned;
        total += spawned;
        EXPECT_EQ(n.rock().hits(), i);
    }
    EXPECT_GE(total, 9);
    EXPECT_LE(total, 12);
    EXPECT_FALSE(n.rock().active);
    EXPECT_EQ(n.probe().Count("destroyed"), 1);

    // Exhausted: hits are ignored entirely.
    EXPECT_EQ(n.Hit(), 0);
    EXPECT_EQ(n.rock().hits(), 3);
    EXPECT_EQ(n.probe().Count("gathering"), 3);

    // The delay is 2 s, so the checks at 1.9 s and 2.1 s enclose the reset without depending on
    // the exact frame.
    n.Run(1.9f);
    EXPECT_FALSE(n.rock().active);
    EXPECT_EQ(n.probe().Count("reset"), 0);
    n.Run(0.2f);
    EXPECT_TRUE(n.rock().active);
    EXPECT_EQ(n.rock().hits(), 0);
    EXPECT_EQ(n.probe().Count("reset"), 1);

    // And takes three hits again.
    n.Hit();
    n.Hit();
    EXPECT_TRUE(n.rock().active);
    n.Hit();
    EXPECT_FALSE(n.rock().active);
    EXPECT_EQ(n.probe().Count("destroyed"), 2);
}

// Drop poses are relative to the gatherer, not the node: x and z are each shifted by -1 or 0, and
// the height is the gatherer's own.
TEST(Resource, PickupsBelongToTheGathererAndLandBehindAndLeftOfIt) {
    NodeOptions o;
    o.maxHits = 0;  // never exhausted
    Node n(o);
    // Read before the hits; no frame runs after this, so the player cannot move away from the
    // position the poses are compared with.
    const Vector3 at = n.collector()->transform()->position();
    std::set<std::pair<int, int>> offsets;
    for (int i = 0; i < 30; ++i) n.Hit();
    auto pickups = n.pickups();
    // 30 hits with at least 3 pickups each.
    ASSERT_GE(pickups.size(), 90u);
    for (DroppedResource* d : pickups) {
        EXPECT_EQ(d->ownerBackPack.get(), n.f.Get<BackPack>("player"));
        Vector3 p = d->spawnPose;
        EXPECT_FLOAT_EQ(p.y, at.y);
        float dx = p.x - at.x, dz = p.z - at.z;
        // Exact comparison works because the player's coordinates are exact in binary: 0.5 - 1.5
        // is exactly -1, and so is -3.25 - (-2.25).
        EXPECT_TRUE(dx == -1 || dx == 0) << dx;
        EXPECT_TRUE(dz == -1 || dz == 0) << dz;
        offsets.insert({static_cast<int>(dx), static_cast<int>(dz)});
    }
    // Two choices for x times two for z. With 90 or more pickups, each of the four combinations is
    // expected to turn up.
    EXPECT_EQ(offsets.size(), 4u);
    // Created at the node plus its offset (they have no speed, so they are still there).
    EXPECT_EQ(pickups[0]->transform()->position(), Vector3(0, 1, 0.5f));
    // A node that is never exhausted keeps counting past any limit.
    EXPECT_EQ(n.rock().hits(), 30);
    EXPECT_TRUE(n.rock().active);
}

// Two entries share hit number 2, and only the first of them may run. After a reset counting
// starts again, so the same entry runs a second time on the next second hit.
TEST(Resource, HitHooksFireOnTheirHitAfterEveryResetFirstMatchOnly) {
    NodeOptions o;
    o.hitEvents = R"([{"numberOfHit": 2, "onHitEvent": )" + Hook("second") + R"(},
                      {"numberOfHit": 2, "onHitEvent": )" + Hook("secondAgain") + R"(},
                      {"numberOfHit": 3, "onHitEvent": )" + Hook("third") + "}]";
    o.resetDelay = 0.5f;
    Node n(o);
    n.Hit();
    EXPECT_EQ(n.probe().Count("second"), 0);
    n.Hit();
    EXPECT_EQ(n.probe().Count("second"), 1);
    n.Hit();
    EXPECT_EQ(n.probe().Count("third"), 1);
    n.Run(1);
    ASSERT_TRUE(n.rock().active);
    n.Hit();
    n.Hit();
    EXPECT_EQ(n.probe().Count("second"), 2);
    EXPECT_EQ(n.probe().Count("secondAgain"), 0);
    // The hit hook runs after the gathering hook of the same hit.
    auto& m = n.probe().marks;
    auto second = std::find(m.begin(), m.end(), "second");
    // Guards the step back to the previous mark below, which would be invalid at the beginning of
    // the list.
    ASSERT_NE(second, m.begin());
    EXPECT_EQ(*(second - 1), "gathering");
}

// Checks animation, vibration and camera shake for one accepted hit, then repeats the hit with
// vibration off: the gathering hook still runs, but the haptic count stays at 1.
TEST(Resource, EveryAcceptedHitGivesFeedback) {
    Node n;
    Vector3 camRest = n.f.Obj("cam")->transform()->localPosition();
    n.Hit("player");
    EXPECT_TRUE(n.f.Get<Animator>("rock")->IsInState("Resource Hit"));
    EXPECT_EQ(n.Haptics("medium"), 1u);
    n.Run(kDt);
    Vector3 cam = n.f.Obj("cam")->transform()->localPosition();
    EXPECT_NE(cam, camRest);
    // The shake may move the camera by at most 0.025 units from its rest position; the extra 1e-6
    // only absorbs rounding.
    EXPECT_LE(Vector3::Distance(cam, camRest), 0.025f + 1e-6f);
    n.Run(1);
    EXPECT_TRUE(n.f.Get<Animator>("rock")->IsInState("Idle"));

    // Vibration is a setting, not a matter of side; off means none.
    n.SetVibration(false);
    n.Hit("player");
    EXPECT_EQ(n.Haptics("medium"), 1u);
    EXPECT_EQ(n.probe().Count("gathering"), 2);
}

// Unlike collecting a pickup, gathering vibrates for team 1 too. The leader stands 20 units away,
// which does not matter because the hit is made directly.
TEST(Resource, LeaderGatheringAlsoVibratesAndExhaustedNodeGivesNothing) {
    NodeOptions o;
    o.maxHits = 1;
    o.more = "," + Character("leader", 1, "[20, 0, 0]");
    Node n(o);
    n.Hit("leader");
    EXPECT_EQ(n.Haptics("medium"), 1u);
    EXPECT_FALSE(n.rock().active);
    // Long enough for the first hit's animation to return to Idle, but short of the 2 s reset. The
    // node is therefore still exhausted, and a new animation would be noticed.
    n.Run(0.5f);
    n.Hit("player");  // ignored: no vibration, no animation, no hook, no shake
    EXPECT_EQ(n.Haptics("medium"), 1u);
    EXPECT_EQ(n.probe().Count("gathering"), 1);
    EXPECT_TRUE(n.f.Get<Animator>("rock")->IsInState("Idle"));
}

// Without settings a hit still yields pickups but no vibration. A null gatherer is ignored before
// the hit is counted, so hits() stays at 1.
TEST(Resource, NodeWithoutSettingsOrNullGathererDoesNotCrash) {
    Node n;
    Destroy(n.f.Obj("settings"));
    n.Run(kDt);
    EXPECT_GT(n.Hit(), 0);
    EXPECT_EQ(n.Haptics("medium"), 0u);
    n.rock().GatherResource(nullptr);  // nobody to give pickups to: ignored
    EXPECT_EQ(n.rock().hits(), 1);
}

// Behaviours that need nothing from the level, so the brain's draws never fail.
const std::string kIdleMenu = R"(["AttackPlayerTroops", "BuySword", "Escape"])";

bool IsGathering(BehaviourFunctions f) {
    return f == BehaviourFunctions::GatheringStone || f == BehaviourFunctions::GatheringGold ||
           f == BehaviourFunctions::GatheringWood;
}

// The AI brain keeps a list of nodes; exhausted nodes near it leave the list and come back.
struct BrainCase {
    // Distance from the node along +X; the node is at the origin.
    float brainDistance;
    // Whether exhausting the node takes it off the brain's list.
    bool removed;
};
class ResourceBrain : public ::testing::TestWithParam<BrainCase> {};

// The player makes the hit, so the brain is affected only through its distance. The limit is
// exclusive: at 3.99 the node leaves the list, at 4 it stays. After the reset both cases end with
// exactly one entry, added back in the first and not duplicated in the second.
TEST_P(ResourceBrain, ExhaustedNodeLeavesNearbyBrainsListAndReturnsOnce) {
    const BrainCase c = GetParam();
    NodeOptions o;
    o.maxHits = 1;
    o.more = R"(, {"id": "brain", "position": [)" + std::to_string(c.brainDistance) + R"(, 0, 0],
        "components": [{"type": "AiBrain", "resources": ["#rock:Resource"], "functions": )" + kIdleMenu + "}]}";
    Node n(o);
    AiBrain* brain = AiBrain::Instance.get();
    ASSERT_TRUE(brain);
    ASSERT_EQ(brain->resources.size(), 1u);
    // The brain starts with a gathering task in progress.
    ASSERT_TRUE(brain->HasTaskInProgress());
    ASSERT_TRUE(IsGathering(brain->inProgressTask.behaviourFunctions));
    // The id is copied because inProgressTask itself is replaced when a new task is drawn.
    // Comparing ids also detects a new task of the same kind.
    const uint64_t task = brain->inProgressTask.id;
    n.Hit("player");
    EXPECT_EQ(brain->resources.empty(), c.removed);
    // Near enough, the exhausted node ends the brain's gathering task and a new one is drawn.
    EXPECT_EQ(brain->inProgressTask.id != task, c.removed);
    EXPECT_EQ(n.probe().Count("destroyed"), 1);
    // Past the 2 s reset delay, so the node is active again.
    n.Run(2.5f);
    ASSERT_TRUE(n.rock().active);
    ASSERT_EQ(brain->resources.size(), 1u);
    EXPECT_EQ(brain->resources[0].get(), &n.rock());
}

INSTANTIATE_TEST_SUITE_P(Resource, ResourceBrain,
                         ::testing::Values(BrainCase{3, true}, BrainCase{3.99f, true}, BrainCase{4, false},
                                           BrainCase{5, false}),
                         [](const ::testing::TestParamInfo<BrainCase>& info) {
                             // to_string prints six decimals, so the first four characters keep
                             // two of them: 3.99 becomes "3.99" and 4 becomes "4.00". Shorter cuts
                             // would give cases the same name.
                             return CaseName("brain_at_" + std::to_string(info.param.brainDistance).substr(0, 4) + "_m");
                         });

// The gatherer carries the brain, 40 units from the node and far beyond the limit of 4 for other
// brains. The node is listed twice to show that exhausting it removes a single entry, and that the
// reset adds nothing while one entry is left.
TEST(Resource, LeaderExhaustingANodeRemovesItFromItsOwnBrainAtAnyDistance) {
    NodeOptions o;
    o.maxHits = 1;
    const std::string brain = R"(, {"type": "AiBrain", "resources": ["#rock:Resource", "#rock:Resource"], "functions": )" +
                              kIdleMenu + "}";
    o.more = "," + Character("leader", 1, "[40, 0, 0]", brain);
    Node n(o);
    AiBrain* leaderBrain = n.f.Get<AiBrain>("leader");
    ASSERT_TRUE(leaderBrain);
    ASSERT_TRUE(leaderBrain->HasTaskInProgress());
    const uint64_t task = leaderBrain->inProgressTask.id;
    n.Hit("leader");
    ASSERT_EQ(leaderBrain->resources.size(), 1u);  // one entry removed
    EXPECT_NE(leaderBrain->inProgressTask.id, task);
    EXPECT_EQ(n.probe().Count("destroyed"), 1);
    n.Run(2.5f);
    EXPECT_EQ(leaderBrain->resources.size(), 1u);  // still listed: not appended again
}

// The push follows the node's forward axis and not the line from its centre to the character.
// Pushing away from the centre would also change z, which must stay the same.
TEST(Resource, PushingMovesCharactersAlongTheNodesForwardForOneSecond) {
    NodeOptions o;
    o.rotation = "[0, 90, 0]";  // forward is +X
    Node n(o);
    Transform* player = n.f.Obj("player")->transform();
    n.Run(0.5f);  // settle on the ground
    Vector3 start = player->position();
    // Sent by name, the way a message from elsewhere in the scene would arrive, so this also
    // checks that Pushing can be reached as a message.
    n.f.world.SendMessage(n.f.Obj("rock"), "Pushing");
    EXPECT_TRUE(n.rock().pushing());
    n.Run(0.5f);
    Vector3 mid = player->position();
    EXPECT_GT(mid.x - start.x, 0.3f);  // along +X, although the player stands at -Z of the centre
    EXPECT_NEAR(mid.z, start.z, 1e-3f);
    EXPECT_EQ(n.probe().Count("pushEnds"), 0);
    // 1.1 s after the start, just past the one-second push.
    n.Run(0.6f);
    EXPECT_FALSE(n.rock().pushing());
    EXPECT_EQ(n.probe().Count("pushEnds"), 1);
    Vector3 after = player->position();
    n.Run(0.5f);
    EXPECT_NEAR(player->position().x, after.x, 1e-4f);
}

TEST(Resource, SecondPushWithinTheSecondEndsWithTheFirstCall) {
    Node n;
    n.rock().Pushing();
    n.Run(0.5f);
    n.rock().Pushing();
    n.Run(0.6f);
    EXPECT_FALSE(n.rock().pushing());
    EXPECT_EQ(n.probe().Count("pushEnds"), 1);
    n.Run(0.5f);
    EXPECT_EQ(n.probe().Count("pushEnds"), 2);
}

// Calls the reset by its string name after 0.1 s. It works on a node with one hit of three, so the
// reset does not require exhaustion. Renaming the method would break such calls without a compile
// error.
TEST(Resource, StepsAreReachableByName) {
    Node n;
    n.Hit();
    n.rock().Invoke("ResetingResource", 0.1f);
    n.Run(0.2f);
    EXPECT_EQ(n.rock().hits(), 0);
    EXPECT_EQ(n.probe().Count("reset"), 1);
}

TEST(Resource, NodeNeedsItsPickupTemplateAndAnimator) {
    auto errors = LoadErrors(R"({"objects": [{"id": "r", "components": [{"type": "Resource", "_maxHits": 3}]}]})");
    // The messages are joined so that the test depends neither on their order nor on how many
    // there are.
    std::string all;
    for (auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find("_resourcePrefab"), std::string::npos) << all;
    EXPECT_NE(all.find("_animator"), std::string::npos) << all;
}

}  // namespace

}  // namespace resource_test
