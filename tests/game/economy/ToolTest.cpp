/*
 * Tests the tool economy in scenes written as JSON: a request for a tool firing that tool's hook,
 * a station that charges a bar while a character stands in it and then hands over its tool, and a
 * cool-down bar that fills with time. A test loads a scene, moves an object or calls a component,
 * steps the world and then reads the result. Hooks end in the counters of a probe component, and
 * state without an accessor is read by field name through reflection. Moving a character changes
 * nothing by itself: the station reacts in a later physics step, so stepping has to come between a
 * move and its check.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "game/characters/CustomSlider.h"
#include "game/economy/CollectingCoolDown.h"
#include "game/economy/ToolManager.h"
#include "game/economy/ToolTrigger.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace tool_test {

namespace {

// A sixty-fourth is exact in a float, so adding up frames brings no rounding error: 64 of them
// make exactly 1 second.
constexpr float kDt = 1.0f / 64;

// Counts the tool hooks a ToolManager fires.
class ToolTestProbe : public Component {
public:
    // Counts and not flags, so that a hook fired twice can be told from one fired once.
    int pickAxe = 0, axe = 0, sword = 0;
    void PickAxe() { ++pickAxe; }
    void Axe() { ++axe; }
    void Sword() { ++sword; }
    // The hook strings in the scene, such as "#hero:ToolTestProbe.PickAxe", find a method by the
    // name registered here, so both spellings must agree.
    static void Describe(TypeBuilder<ToolTestProbe>& t) {
        t.Method("PickAxe", &ToolTestProbe::PickAxe);
        t.Method("Axe", &ToolTestProbe::Axe);
        t.Method("Sword", &ToolTestProbe::Sword);
    }
};
STONEWOOD_COMPONENT(ToolTestProbe, "ToolTestProbe");

// Looks the field up by name in the component's reflected type and casts its address to F. The
// cast checks nothing, so F must be the exact type of the field. The reference points into the
// component, so it shows the value as it is at the time of reading.
template <class F>
F& StateOf(Component* c, const std::string& field) {
    const FieldInfo* info = c->type()->FindField(field);
    EXPECT_NE(info, nullptr) << field;
    return *static_cast<F*>(info->access(c));
}

TEST(ToolManager, EveryRequestFiresTheHookOfItsTool) {
    SceneFixture f(R"({"objects": [{"id": "hero", "components": [
        {"type": "ToolTestProbe"},
        {"type": "ToolManager",
         "onChangingToPickAxe": [{"call": "#hero:ToolTestProbe.PickAxe"}],
         "onChangingToAxe": [{"call": "#hero:ToolTestProbe.Axe"}],
         "onChangingToSword": [{"call": "#hero:ToolTestProbe.Sword"}]}]}]})");
    f.Step();
    auto* tm = f.Get<ToolManager>("hero");
    auto* probe = f.Get<ToolTestProbe>("hero");
    EXPECT_EQ(tm->tool, ToolTypes::PickAxe);  // the default

    tm->ChangeTool(ToolTypes::Axe, "first");
    // Asking for the tool already held is not filtered out: the hook fires again, which makes the
    // count 2.
    tm->ChangeTool(ToolTypes::Axe, "again");
    EXPECT_EQ(tm->tool, ToolTypes::Axe);
    EXPECT_EQ(probe->axe, 2);

    tm->ChangeTool(ToolTypes::PickAxe, "");
    // A count of 1 also shows that starting with the default pick axe fired no hook; the request
    // did.
    EXPECT_EQ(probe->pickAxe, 1);
    tm->ChangeTool(ToolTypes::Sword, "");
    tm->ChangeTool(static_cast<ToolTypes>(7), "");  // any other value counts as the sword
    EXPECT_EQ(probe->sword, 2);
    // The value is stored as it was passed and not turned into Sword; just the choice of hook
    // falls back.
    EXPECT_EQ(static_cast<int>(tm->tool), 7);
    EXPECT_EQ(probe->axe, 2);
    EXPECT_EQ(probe->pickAxe, 1);
}

TEST(ToolManager, UnconfiguredHooksAreSkipped) {
    SceneFixture f(R"({"objects": [{"id": "hero", "components": [{"type": "ToolManager", "tool": "Sword"}]}]})");
    f.Step();
    auto* tm = f.Get<ToolManager>("hero");
    EXPECT_EQ(tm->tool, ToolTypes::Sword);
    // No hook list is configured here, so the request has nothing to call and must still change
    // the tool.
    tm->ChangeTool(ToolTypes::Axe, "");
    EXPECT_EQ(tm->tool, ToolTypes::Axe);
}

// A station handing out the axe, its bar from 0 to `maxValue`, and characters parked far away.
std::string StationScene(float maxValue, const std::string& toolA = "PickAxe", const std::string& toolB = "PickAxe") {
    // Builds one character as JSON. The x position keeps the two apart from each other and from
    // the station, whose box reaches 1 unit from the origin.
    auto character = [](const std::string& id, const std::string& tool, int x) {
        return R"({"id": ")" + id + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0], "components": [
            {"type": "SphereCollider", "radius": 0.3}, {"type": "ToolManager", "tool": ")" + tool + R"("}]})";
    };
    return R"({"objects": [
        {"id": "bar", "components": [{"type": "Image"},
            {"type": "CustomSlider", "minValue": 0, "maxValue": )" + std::to_string(maxValue) + R"(}]},
        {"id": "station", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
            {"type": "ToolTrigger", "tool": "Axe", "_pickingUpSpeed": 1, "_slider": "#bar:CustomSlider"}]},
        )" + character("a", toolA, 20) + "," + character("b", toolB, 40) + "]}";
}

// Owns a loaded station scene with the two characters "a" and "b", and gives the tests short names
// for moving them and reading the outcome.
struct Station {
    SceneFixture f;
    explicit Station(float maxValue, const std::string& a = "PickAxe", const std::string& b = "PickAxe")
        : f(StationScene(maxValue, a, b)) {
        // One frame runs before the test acts, with both characters still outside the station.
        f.Step(1, kDt);
    }
    // Only the position is set here. Both characters may stand at the origin at the same time.
    void Enter(const std::string& id) { f.Obj(id)->transform()->SetPosition({0, 0, 0}); }
    // The spot is clear of the station and also of the parking places at (20, 0, 0) and (40, 0,
    // 0), so a leaver does not land on a parked character.
    void Leave(const std::string& id) { f.Obj(id)->transform()->SetPosition({20, 0, 20}); }
    ToolTypes Tool(const std::string& id) { return f.Get<ToolManager>(id)->tool; }
    float Bar() { return f.Get<CustomSlider>("bar")->value; }
};

TEST(ToolTrigger, StandingUntilTheBarFillsHandsOverTheTool) {
    Station s(2);
    s.Enter("a");
    int frames = 0;
    // The limit of 320 frames, 5 seconds, ends the loop if the tool is never handed over; the
    // check after it then fails instead of the test hanging.
    while (s.Tool("a") != ToolTypes::Axe && frames < 64 * 5) {
        s.f.Step(1, kDt);
        ++frames;
    }
    EXPECT_EQ(s.Tool("a"), ToolTypes::Axe);
    // 2 units at 1 unit a second, from the first physics step that sees the character.
    EXPECT_NEAR(frames * kDt, 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(s.Bar(), 0);  // emptied on hand-over

    // Now holding the station's tool: the bar stays empty.
    s.f.StepSeconds(3, kDt);
    EXPECT_FLOAT_EQ(s.Bar(), 0);
}

TEST(ToolTrigger, LeavingEarlyGetsNothingAndTheBarDrainsAtTheSameRate) {
    Station s(2);
    s.Enter("a");
    s.f.StepSeconds(1.5f, kDt);
    float filled = s.Bar();
    // 1.5 seconds at 1 unit a second give at most 1.5. The lower bound leaves room for the frames
    // before the character is detected, the upper one for rounding.
    EXPECT_GT(filled, 1.3f);
    EXPECT_LT(filled, 1.5f + 1e-4f);
    s.Leave("a");
    s.f.StepSeconds(1, kDt);
    EXPECT_EQ(s.Tool("a"), ToolTypes::PickAxe);
    EXPECT_NEAR(s.Bar(), filled - 1, 0.05f);
    // About 0.5 is left after the first second of draining, so two more seconds would go well
    // below 0 without the stop at the minimum.
    s.f.StepSeconds(2, kDt);
    EXPECT_FLOAT_EQ(s.Bar(), 0);  // held at the minimum
    EXPECT_EQ(s.Tool("a"), ToolTypes::PickAxe);
}

TEST(ToolTrigger, CharacterAlreadyHoldingTheToolNeverFillsTheBar) {
    Station s(2, "Axe");
    s.Enter("a");
    s.f.StepSeconds(3, kDt);
    EXPECT_FLOAT_EQ(s.Bar(), 0);
    EXPECT_EQ(s.Tool("a"), ToolTypes::Axe);
}

TEST(ToolTrigger, LastToEnterTakesOverAndAnyLeaverClearsTheStation) {
    {
        // A holds the axe already; B, entering second, is the one charging.
        Station s(2, "Axe", "PickAxe");
        s.Enter("a");
        s.f.StepSeconds(0.5f, kDt);
        s.Enter("b");
        // 2.5 seconds cover the whole 2-second charge, so B needs nothing from the time A stood
        // there.
        s.f.StepSeconds(2.5f, kDt);
        EXPECT_EQ(s.Tool("b"), ToolTypes::Axe);
    }
    {
        // B takes over from A; then A leaves, and the station detects nobody though B stays.
        Station s(2);
        s.Enter("a");
        s.f.StepSeconds(0.5f, kDt);
        s.Enter("b");
        s.f.StepSeconds(0.5f, kDt);
        // At most 1 of the 2 units can be charged by now, so no tool has been handed over before A
        // leaves.
        s.Leave("a");
        // The leaving has to be detected before the reference value is taken, or the comparison
        // could include frames that still charged.
        s.f.StepSeconds(0.25f, kDt);
        float after = s.Bar();
        s.f.StepSeconds(0.5f, kDt);
        EXPECT_LT(s.Bar(), after);  // draining
        // Longer than a full charge: B would hold the axe by the end if its standing there still
        // counted.
        s.f.StepSeconds(3, kDt);
        EXPECT_EQ(s.Tool("a"), ToolTypes::PickAxe);
        EXPECT_EQ(s.Tool("b"), ToolTypes::PickAxe);
    }
}

// The range runs from 0 to 0, so the bar is at its maximum before any charging and detection alone
// decides.
TEST(ToolTrigger, ZeroLengthBarHandsOverOnFirstDetection) {
    Station s(0);
    s.Enter("a");
    // The first physics step after the move detects the character; the same frame hands over.
    s.f.Step(2, kDt);
    EXPECT_EQ(s.Tool("a"), ToolTypes::Axe);
}

TEST(ToolTrigger, StationWithoutASliderFailsToLoad) {
    auto errors = LoadErrors(R"({"objects": [{"id": "station", "components": [
        {"type": "ToolTrigger", "tool": "Axe", "_pickingUpSpeed": 1}]}]})");
    // An assertion that ends the test, because errors[0] is read next.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("_slider"), std::string::npos) << errors[0];
}

// Speed 2 over a range of 4 fills the bar in 2 seconds. The slider sits on the same object, and
// the scene gives the cool-down no reference to it.
const char* kCoolDownScene = R"({"objects": [{"id": "cd", "components": [
    {"type": "Image"}, {"type": "CustomSlider", "minValue": 0, "maxValue": 4},
    {"type": "CollectingCoolDown", "_fillSpeed": 2}]}]})";

TEST(CollectingCoolDown, IdleUntilResetThenFillsWithTime) {
    SceneFixture f(kCoolDownScene);
    auto* cd = f.Get<CollectingCoolDown>("cd");
    auto* bar = f.Get<CustomSlider>("cd");
    f.StepSeconds(1, kDt);
    EXPECT_FLOAT_EQ(bar->value, 0);
    EXPECT_FALSE(StateOf<bool>(cd, "m_active"));

    cd->ResetCoolDown();
    f.StepSeconds(1, kDt);
    EXPECT_FLOAT_EQ(bar->value, 2);
    // Past the end the bar shows its maximum while the amount keeps growing.
    f.StepSeconds(2, kDt);
    EXPECT_FLOAT_EQ(bar->value, 4);
    // The first second adds 2 and the next two seconds add 4, so the amount is 6 while the bar
    // stops at 4.
    EXPECT_FLOAT_EQ(StateOf<float>(cd, "m_fillAmount"), 6);
}

TEST(CollectingCoolDown, ResetWhileHalfFullStartsFromEmpty) {
    SceneFixture f(kCoolDownScene);
    auto* cd = f.Get<CollectingCoolDown>("cd");
    auto* bar = f.Get<CustomSlider>("cd");
    // A frame runs before the reset, so that start-up work cannot come after it.
    f.Step(1, kDt);
    cd->ResetCoolDown();
    f.StepSeconds(1, kDt);
    ASSERT_FLOAT_EQ(bar->value, 2);
    cd->ResetCoolDown();
    f.Step(1, kDt);
    // One frame at speed 2 adds 2/64 to an amount of 0. Had the reset kept the old amount, the bar
    // would show a little over 2.
    EXPECT_FLOAT_EQ(bar->value, 2 * kDt);
    EXPECT_FLOAT_EQ(StateOf<float>(cd, "m_fillAmount"), 2 * kDt);
}

TEST(CollectingCoolDown, WithoutASliderSaysSoAndDoesNothing) {
    // Takes out and drops messages logged earlier, so that the search below sees those of this
    // scene.
    Diag::Take();
    SceneFixture f(R"({"objects": [{"id": "cd", "name": "CoolDown", "components": [
        {"type": "CollectingCoolDown", "_fillSpeed": 2}]}]})");
    f.Step(1, kDt);
    f.Get<CollectingCoolDown>("cd")->ResetCoolDown();
    f.StepSeconds(1, kDt);
    bool warned = false;
    // The message may come from loading, stepping or the reset, so all lines are searched; a
    // single line has to name both the object and the slider type.
    for (const std::string& line : Diag::Take())
        warned = warned || (line.find("CoolDown") != std::string::npos && line.find("CustomSlider") != std::string::npos);
    EXPECT_TRUE(warned);
}

}  // namespace

}  // namespace tool_test
