#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Routine.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace contained_failure_test {

// Failures that escape game code end only the call they escaped from: one error line in the
// game log says whose call it was, and the frame (and the rest of the game) goes on. Hooks that
// come back to themselves are refused instead of running the stack out.

namespace {

class Thrower : public Component {
public:
    std::string failIn;  // the entry point that fails, once
    int updates = 0;
    EventHook onFire;

    void Fail(const char* where) {
        if (failIn != where) return;
        failIn.clear();
        throw std::runtime_error("boom");
    }
    void Awake() override { Fail("Awake"); }
    void OnEnable() override { Fail("OnEnable"); }
    void Start() override {
        Fail("Start");
        if (failIn == "routine") StartRoutine(Failing());
        if (failIn == "delayed") Invoke("Explode", 0.1f);
    }
    void Update() override {
        ++updates;
        Fail("Update");
    }
    void LateUpdate() override { Fail("LateUpdate"); }
    void OnTriggerEnter(Collider&) override { Fail("OnTriggerEnter"); }
    void Explode() { throw std::runtime_error("boom"); }
    void Fire() { onFire.Invoke(); }
    Routine Failing() {
        co_await NextFrame{};
        Fail("routine");
    }

    static void Describe(TypeBuilder<Thrower>& t) {
        t.Field("failIn", &Thrower::failIn);
        t.Field("onFire", &Thrower::onFire);
        t.State("updates", &Thrower::updates);
        t.Method("Explode", &Thrower::Explode);
        t.Method("Fire", &Thrower::Fire);
    }
};
STONEWOOD_COMPONENT(Thrower, "ContainedFailureTestThrower");

std::vector<std::string> Errors(const World& w) {
    std::vector<std::string> out;
    for (auto& l : w.log.Lines())
        if (l.error) out.push_back(l.text);
    return out;
}

// The scene: the failing object, then a neighbour made after it whose updates must go on.
std::string Scene(const std::string& failIn, const std::string& extra = "") {
    return R"({"objects": [
        { "id": "bad", "name": "Bad", "components": [ { "type": "ContainedFailureTestThrower", "failIn": ")" + failIn +
           R"(" })" + extra + R"( ] },
        { "id": "next", "name": "Next", "components": [ { "type": "ContainedFailureTestThrower" } ] } ]})";
}

TEST(ContainedFailures, EachEntryPointFailsAloneWithOneLine) {
    struct Case {
        std::string failIn, extra, line;
    };
    const std::vector<Case> cases = {
        {"Awake", "", "Bad ContainedFailureTestThrower.Awake failed: boom"},
        {"OnEnable", "", "Bad ContainedFailureTestThrower.OnEnable failed: boom"},
        {"Start", "", "Bad ContainedFailureTestThrower.Start failed: boom"},
        {"Update", "", "Bad ContainedFailureTestThrower.Update failed: boom"},
        {"LateUpdate", "", "Bad ContainedFailureTestThrower.LateUpdate failed: boom"},
        {"routine", "", "Bad ContainedFailureTestThrower.routine failed: boom"},
        {"delayed", "", "Bad ContainedFailureTestThrower.Explode failed: boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failIn);
        SceneFixture f(Scene(c.failIn, c.extra));
        f.Step(20);
        EXPECT_EQ(Errors(f.world), std::vector<std::string>{c.line});
        EXPECT_EQ(f.Get<Thrower>("next")->updates, 20);  // the frames went on
    }
}

TEST(ContainedFailures, AFailingTriggerHandlerEndsAloneAndTheContactStands) {
    SceneFixture f(R"({"objects": [
        { "id": "bad", "name": "Bad", "components": [
            { "type": "ContainedFailureTestThrower", "failIn": "OnTriggerEnter" },
            { "type": "SphereCollider", "isTrigger": true, "radius": 1 } ] },
        { "id": "next", "name": "Next", "components": [
            { "type": "ContainedFailureTestThrower" },
            { "type": "SphereCollider", "radius": 1 } ] } ]})");
    f.Step(20);
    EXPECT_EQ(Errors(f.world), std::vector<std::string>{"Bad ContainedFailureTestThrower.OnTriggerEnter failed: boom"});
    EXPECT_EQ(f.Get<Thrower>("next")->updates, 20);
}

TEST(ContainedFailures, AFailingHookCallEndsAloneAndTheOthersRun) {
    SceneFixture f(R"({"objects": [
        { "id": "src", "name": "Source", "components": [ { "type": "ContainedFailureTestThrower", "onFire": [
            { "call": "#a:ContainedFailureTestThrower.Explode" },
            { "call": "#b.SetActive", "arg": false } ] } ] },
        { "id": "a", "name": "A", "components": [ { "type": "ContainedFailureTestThrower" } ] },
        { "id": "b", "name": "B" } ]})");
    f.Step();
    f.Get<Thrower>("src")->Fire();
    auto errors = Errors(f.world);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("objects[0] \"Source\" > ContainedFailureTestThrower > onFire: call "
                             "\"#a:ContainedFailureTestThrower.Explode\" failed: boom"),
              std::string::npos)
        << errors[0];
    EXPECT_FALSE(f.Obj("b")->activeSelf());
    f.Step(3);
    EXPECT_EQ(f.Get<Thrower>("a")->updates, 4);
}

// A hook that reaches itself again while it runs refuses that call, once per attempt, instead of
// recursing until the stack runs out. (Here through a method that does not say it runs a hook, so
// loading cannot see the circle.)
TEST(ContainedFailures, AHookThatCallsItselfIsRefused) {
    struct Case {
        const char* what;
        std::string scene;
    };
    const std::vector<Case> cases = {
        {"a hook calling itself",
         R"({"objects": [
             { "id": "x", "name": "X", "components": [ { "type": "ContainedFailureTestThrower", "onFire": [ { "call": "#x:ContainedFailureTestThrower.Fire" } ] } ] } ]})"},
        {"two hooks calling each other",
         R"({"objects": [
             { "id": "x", "name": "X", "components": [ { "type": "ContainedFailureTestThrower", "onFire": [ { "call": "#y:ContainedFailureTestThrower.Fire" } ] } ] },
             { "id": "y", "name": "Y", "components": [ { "type": "ContainedFailureTestThrower", "onFire": [ { "call": "#x:ContainedFailureTestThrower.Fire" } ] } ] } ]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneFixture f(c.scene);
        f.Step();
        f.Get<Thrower>("x")->Fire();
        auto errors = Errors(f.world);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("called again while it runs; that call is refused"), std::string::npos) << errors[0];
        // Refused, not broken: the hook runs again when called afresh.
        f.world.log.Clear();
        f.Get<Thrower>("x")->Fire();
        EXPECT_EQ(Errors(f.world).size(), 1u);
    }
}

// Circles that loading can see, through methods known to run a hook of their own, are refused
// with the level, the circle named.
TEST(ContainedFailures, HooksThatCallEachOtherRoundAreRefusedAtLoad) {
    struct Case {
        const char* what;
        std::string scene, circle;
    };
    const std::vector<Case> cases = {
        {"a button clicking itself",
         R"({"objects": [ { "id": "b", "name": "B", "components": [ { "type": "Image" },
             { "type": "Button", "onClick": [ { "call": "#b:Button.Click" } ] } ] } ]})",
         "objects[0] \"B\" > Button > onClick: hooks call each other round in a circle: B Button.onClick > B Button.onClick"},
        {"a delayed event and a button running each other",
         R"({"objects": [ { "id": "d", "name": "D", "components": [
             { "type": "DelayedEvent", "_events": [ { "call": "#b:Button.Click" } ] } ] },
             { "id": "b", "name": "B", "components": [ { "type": "Image" },
             { "type": "Button", "onClick": [ { "call": "#d:DelayedEvent.ExecuteEvents" } ] } ] } ]})",
         "hooks call each other round in a circle: D DelayedEvent._events > B Button.onClick > D DelayedEvent._events"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto errors = LoadErrors(c.scene);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.circle), std::string::npos) << errors[0];
    }
}

// A delayed event whose hook schedules it twice doubles the waiting calls every round; past the
// bound the extra calls are dropped with one line, and the game goes on.
TEST(ContainedFailures, DelayedCallsThatMultiplyStopAtTheBound) {
    SceneFixture f(R"({"objects": [ { "id": "d", "name": "D", "components": [
        { "type": "DelayedEvent", "_executeOnStart": true, "_events": [
            { "call": "#d:DelayedEvent.PerformEvent" }, { "call": "#d:DelayedEvent.PerformEvent" } ] } ] } ]})");
    f.Step(30);
    EXPECT_LE(f.world.PendingCalls(), World::kMaxDelayedCalls);
    EXPECT_GE(f.world.PendingCalls(), World::kMaxDelayedCalls / 2);
    auto errors = Errors(f.world);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("D DelayedEvent: delayed call \"ExecuteEvents\" dropped"), std::string::npos) << errors[0];
}

}  // namespace

}  // namespace contained_failure_test
