/*
 * Tests hooks that fire on the amount of wood in a backpack, and the camera shake set off when an
 * object enters a tree's volume. The wood scenes put together a probe, a player with a backpack
 * and one watcher component; a test adds or spends wood, steps the world and compares the marks
 * the probe has recorded. The order of the marks and the frame they came in count as much as their
 * number. The tree test moves a log in and out of the volume and reads the shake's state through
 * reflection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/economy/BackPack.h"
#include "game/presentation/CameraShake.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace wood_hooks_test {

namespace {

// Records the marks its hooks pass, with the frame each came in.
class WoodHooksTestProbe : public Component {
public:
    // The two lists grow together: frames[i] is the world's frame count when marks[i] came in.
    std::vector<std::string> marks;
    std::vector<uint64_t> frames;
    void Mark(const std::string& m) {
        marks.push_back(m);
        frames.push_back(world().frameCount());
    }
    static void Describe(TypeBuilder<WoodHooksTestProbe>& t) { t.Method("Mark", &WoodHooksTestProbe::Mark); }
};
STONEWOOD_COMPONENT(WoodHooksTestProbe, "WoodHooksTestProbe");

// Gives a JSON list with one call that passes the mark to the probe. The mark is inserted without
// escaping, so it must not contain quotes or backslashes.
std::string Hook(const std::string& mark) {
    return R"([{"call": "#probe:WoodHooksTestProbe.Mark", "arg": ")" + mark + R"("}])";
}

// The player's backpack, the probe, and the watcher under test.
std::string Scene(const std::string& watcher) {
    // The watcher text is inserted as it stands and must be a complete component object. It can
    // refer to the probe and the player by their ids.
    return R"({"objects": [
      {"id": "probe", "components": [{"type": "WoodHooksTestProbe"}]},
      {"id": "player", "components": [{"type": "Animator", "controller": "Character"},
        {"type": "BackPack", "dontUpdateUi": true, "_animator": "#player:Animator"}]},
      {"id": "watcher", "components": [)" + watcher + "]}]}";
}

// Both hooks report to the same probe, so one list shows which of them fired first.
std::string Gathering(int required) {
    return Scene(R"({"type": "GatheringWoodEvent", "totalRequiredWoods": )" + std::to_string(required) +
                 R"(, "playerBackPack": "#player:BackPack", "onGatheredFirstWood": )" + Hook("first") +
                 R"(, "onGatheredAllRequiredWoods": )" + Hook("all") + "}");
}

TEST(GatheringWoodEvent, OneBigPickupFiresBothHooksInOneFrameAllWoodFirst) {
    SceneFixture f(Gathering(10));
    auto* probe = f.Get<WoodHooksTestProbe>("probe");
    f.Step(3);
    EXPECT_TRUE(probe->marks.empty());
    // 12 passes both thresholds in one call: the first wood and the 10 required.
    f.Get<BackPack>("player")->AddResource(ResourceType::Wood, 12);
    f.Step(1);
    EXPECT_EQ(probe->marks, (std::vector<std::string>{"all", "first"}));
    // Ends the test on a wrong size, because both entries are read by index next.
    ASSERT_EQ(probe->frames.size(), 2u);
    EXPECT_EQ(probe->frames[0], probe->frames[1]);
}

TEST(GatheringWoodEvent, EachHookFiresOnceAndSpendingDoesNotReArmIt) {
    SceneFixture f(Gathering(10));
    auto* probe = f.Get<WoodHooksTestProbe>("probe");
    auto* pack = f.Get<BackPack>("player");
    pack->AddResource(ResourceType::Wood, 1);
    f.Step(2);
    EXPECT_EQ(probe->marks, (std::vector<std::string>{"first"}));
    pack->AddResource(ResourceType::Wood, 8);  // 9: one short
    f.Step(2);
    EXPECT_EQ(probe->marks.size(), 1u);
    // This makes exactly 10 of 10: reaching the required number is enough.
    pack->AddResource(ResourceType::Wood, 1);
    f.Step(1);
    EXPECT_EQ(probe->marks, (std::vector<std::string>{"first", "all"}));

    // Spent in a purchase zone, then gathered again.
    ASSERT_TRUE(pack->RequestResource(ResourceType::Wood, 10));
    // The purchase took all 10, so the watcher now runs with an empty backpack. The 15 added
    // afterwards cross both thresholds a second time, and no further mark may appear.
    f.Step(2);
    pack->AddResource(ResourceType::Wood, 15);
    f.Step(2);
    EXPECT_EQ(probe->marks, (std::vector<std::string>{"first", "all"}));
}

TEST(GatheringWoodEvent, ANeedOfZeroFiresTheAllWoodHookInTheFirstFrame) {
    SceneFixture f(Gathering(0));
    auto* probe = f.Get<WoodHooksTestProbe>("probe");
    f.Step(1);
    // An empty backpack already meets a need of 0, so no pickup is required.
    EXPECT_EQ(probe->marks, (std::vector<std::string>{"all"}));
    // The need stays met in these frames too, but the hook has had its one call.
    f.Step(5);
    EXPECT_EQ(probe->marks.size(), 1u);  // the first-wood hook waits for wood
    f.Get<BackPack>("player")->AddResource(ResourceType::Wood, 1);
    f.Step(1);
    EXPECT_EQ(probe->marks, (std::vector<std::string>{"all", "first"}));
}

TEST(CustomWoodEvent, FiresOnceInTheFirstFrameWithEnoughWood) {
    SceneFixture f(Scene(R"({"type": "CustomWoodEvent", "backPack": "#player:BackPack", "requiredWoods": 5,
                             "hasRequired": )" + Hook("enough") + "}"));
    auto* probe = f.Get<WoodHooksTestProbe>("probe");
    auto* pack = f.Get<BackPack>("player");
    // One short of the 5 required, so three frames pass without a mark.
    pack->AddResource(ResourceType::Wood, 4);
    f.Step(3);
    EXPECT_TRUE(probe->marks.empty());
    pack->AddResource(ResourceType::Wood, 1);
    f.Step(1);
    EXPECT_EQ(probe->marks, (std::vector<std::string>{"enough"}));
    // Back to 0. The 7 added later meet the need again, and the count must stay at 1.
    ASSERT_TRUE(pack->RequestResource(ResourceType::Wood, 5));
    f.Step(1);
    pack->AddResource(ResourceType::Wood, 7);
    f.Step(3);
    EXPECT_EQ(probe->marks.size(), 1u);
}

TEST(WoodHooks, TheWatchedBackpackIsRequired) {
    for (const char* type : {"GatheringWoodEvent", "CustomWoodEvent"}) {
        // The component is given by its type alone, which leaves the backpack reference unset.
        auto errors = LoadErrors(std::string(R"({"objects": [{"id": "w", "components": [{"type": ")") + type + R"("}]}]})");
        // Exactly one error means that the hooks and the wood amount may be left out.
        ASSERT_EQ(errors.size(), 1u) << type;
        // The message has to hold the type and the field together, as in "CustomWoodEvent >
        // backPack". The two types use different field names, hence the choice by type.
        EXPECT_NE(errors[0].find(std::string(type) + " > " +
                                 (std::string(type) == "CustomWoodEvent" ? "backPack" : "playerBackPack")),
                  std::string::npos)
            << errors[0];
    }
}

// Finds a field by its registered name and gives a reference into the component. F must be the
// field's real type, since the cast cannot check it.
template <class F, class T>
F& FieldOf(T* c, const char* name) {
    const FieldInfo* f = c->type()->FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return *static_cast<F*>(f->access(static_cast<void*>(c)));
}

TEST(TreeDropEvents, EveryEntryOfAnotherObjectShakesTheCamera) {
    // The tree's own solid trunk sits inside its volume: that never counts.
    SceneFixture f(R"({"objects": [
      {"id": "cam", "components": [{"type": "CameraShake"}]},
      {"id": "tree", "name": "Tree", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "TreeDropEvents"}]},
      {"id": "log", "position": [0, 0, 20], "components": [{"type": "SphereCollider", "radius": 0.5}]}]})");
    auto* shake = f.Get<CameraShake>("cam");
    f.Step(10, 0.1f);
    EXPECT_FLOAT_EQ(FieldOf<float>(shake, "m_shakeLength"), 0);

    // The second round shows that the shake is not a one-time effect of the first entry.
    for (int entry = 0; entry < 2; ++entry) {
        // The box reaches 1.5 from the tree's centre, so at z = 1 the log is inside.
        f.Obj("log")->transform()->SetPosition(Vector3(0, 0, 1));
        f.Step(1, 0.1f);
        // Entered in this frame's physics step; this frame's shake step has used 0.1 s of it.
        EXPECT_NEAR(FieldOf<float>(shake, "m_shakeLength"), 0.1f, 1e-5) << entry;
        // With 0.1 s left after a frame of 0.1 s, the entry must have set a length of 0.2 s.
        EXPECT_FLOAT_EQ(FieldOf<float>(shake, "m_shakeFrequency"), 0.15f);
        f.Step(5, 0.1f);  // staying inside does not shake again
        // The countdown may end slightly below 0, so the check allows values under it.
        EXPECT_LE(FieldOf<float>(shake, "m_shakeLength"), 0);
        // The log has to be outside for a physics step, or its next move to z = 1 would not be an
        // entry.
        f.Obj("log")->transform()->SetPosition(Vector3(0, 0, 20));
        f.Step(2, 0.1f);
    }
}

}  // namespace

}  // namespace wood_hooks_test
