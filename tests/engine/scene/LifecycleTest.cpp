/*
 * Checks when a World calls a component's callbacks, from creation through the phases of a frame
 * to teardown. LifeProbe appends its callbacks to the global g_events, and the tests compare that
 * list with the exact order they expect; the fixture empties it before a test. Time moves by the
 * values passed to World::Step, so delays and fixed steps can be worked out from their sums.
 * LifeWatch and FixedProbe take their readings inside a callback, because those values are gone or
 * changed once Step has returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace lifecycle_test {

namespace {

std::vector<std::string> g_events;

class LifeProbe : public Component {
public:
    // Goes in front of the callback's name; tests that leave it alone look for "p.Awake" and the
    // like.
    std::string tagName = "p";
    int updates = 0;
    std::vector<float> clockInFixed;
    void Awake() override { g_events.push_back(tagName + ".Awake"); }
    void OnEnable() override { g_events.push_back(tagName + ".OnEnable"); }
    void Start() override { g_events.push_back(tagName + ".Start"); }
    void Update() override {
        ++updates;
        g_events.push_back(tagName + ".Update");
    }
    void LateUpdate() override { g_events.push_back(tagName + ".LateUpdate"); }
    void OnDisable() override { g_events.push_back(tagName + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(tagName + ".OnDestroy"); }
    static void Describe(TypeBuilder<LifeProbe>& t) { t.Field("tagName", &LifeProbe::tagName); }
};
STONEWOOD_COMPONENT(LifeProbe, "LifecycleTestProbe");

// A template held in memory: one object with a probe.
class ProbeTemplate : public Template {
public:
    GameObject* Build(World& w, Transform* parent) const override {
        GameObject* go = w.CreateObject("Spawned", parent);
        // The name is set after AddComponent returns, yet the test expects "t.Awake", so Awake has
        // to wait until Build is done.
        go->AddComponent<LifeProbe>()->tagName = "t";
        return go;
    }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
};

TEST_F(Lifecycle, InstantiateRunsCreationAndEnableBeforeReturning) {
    World w;
    ProbeTemplate t;
    GameObject* go = w.Instantiate(t, {1, 2, 3}, Quaternion::identity());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
    EXPECT_TRUE(go->transform()->position() == Vector3(1, 2, 3));
    w.Step(0.1f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.Start", "t.Update", "t.LateUpdate"}));
}

TEST_F(Lifecycle, UpdatesRunInCreationOrderAfterStart) {
    World w;
    {
        // Both probes get their names while activation is held back; an Awake run inside
        // AddComponent would log the default "p".
        World::DeferActivation defer(w);
        for (const char* n : {"a", "b"}) w.CreateObject(n)->AddComponent<LifeProbe>()->tagName = n;
    }
    // Activation goes root by root, so a is created and enabled before b's Awake.
    for (auto* r : w.Roots()) w.Activate(r);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    g_events.clear();
    // Step finishes one phase for both probes before the next begins: b.Start comes ahead of
    // a.Update.
    w.Step(0.1f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForCreationUntilActivated) {
    World w;
    GameObject* go = w.CreateObject("x");
    // Switched off before the probe is added, so neither adding it nor the step after that may run
    // Awake.
    go->SetActive(false);
    auto* p = go->AddComponent<LifeProbe>();
    w.Step(0.1f);
    EXPECT_TRUE(g_events.empty());
    go->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    w.Step(0.1f);
    // One, not two: the frame spent inactive did not count.
    EXPECT_EQ(p->updates, 1);
    go->SetActive(false);
    EXPECT_EQ(g_events.back(), "p.OnDisable");
    w.Step(0.1f);
    EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, DestroyHappensAtEndOfFrameAndRefsGoEmpty) {
    World w;
    GameObject* go = w.CreateObject("x");
    Ref<LifeProbe> ref = go->AddComponent<LifeProbe>();
    Ref<GameObject> goRef = go;
    w.Step(0.1f);
    Destroy(go);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    w.Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    EXPECT_EQ(ref.get(), nullptr);
    // The log still holds the callbacks of the earlier frame, so just its tail is checked: disable
    // first, then destroy.
    EXPECT_EQ(g_events[g_events.size() - 2], "p.OnDisable");
    EXPECT_EQ(g_events.back(), "p.OnDestroy");
}

TEST_F(Lifecycle, DelayedDestroyAndChildren) {
    World w;
    GameObject* parent = w.CreateObject("parent");
    GameObject* child = w.CreateObject("child", parent->transform());
    Ref<GameObject> c = child;
    // Due at 0.25, so the frames at 0.1 and 0.2 leave the child alone; when the parent goes, the
    // child goes with it.
    Destroy(parent, 0.25f);
    w.Step(0.1f);
    w.Step(0.1f);
    EXPECT_TRUE(c);
    w.Step(0.1f);  // clock 0.3: the delay ran out in this frame
    EXPECT_FALSE(c);
    EXPECT_EQ(w.LiveObjectCount(), 0u);
}

// Notes how its object's end of life looks from inside the teardown (the object is freed
// right after).
GameObject::Life g_lifeAtDestroy = GameObject::Life::Alive;
// Starts at the value the test does not expect, as g_lifeAtDestroy does, so an OnDestroy that did
// not run fails the test.
bool g_destroyingAtDestroy = false;
class LifeWatch : public Component {
public:
    void OnDestroy() override {
        g_lifeAtDestroy = gameObject()->life();
        g_destroyingAtDestroy = gameObject()->IsDestroying();
    }
    static void Describe(TypeBuilder<LifeWatch>&) {}
};
STONEWOOD_COMPONENT(LifeWatch, "LifecycleTestWatch");

TEST_F(Lifecycle, AnObjectGoesFromAliveToDueToDeadAndStaysDestroyingOnceDead) {
    using Life = GameObject::Life;
    World w;
    GameObject* go = w.CreateObject("x");
    Ref<LifeWatch> watch = go->AddComponent<LifeWatch>();
    struct Step {
        const char* what;
        float destroyDelay;  // < 0: no Destroy call
        Life expected;
    };
    // The rows build on each other, on one object. The second asks at clock 0.1 for an end at 1.1,
    // the third at 0.2 for one at 5.2.
    const Step steps[] = {
        {"created", -1, Life::Alive},
        {"asked to go in a second", 1.0f, Life::DestroyDue},
        {"a later time does not put it off", 5.0f, Life::DestroyDue},
    };
    for (const Step& st : steps) {
        if (st.destroyDelay >= 0) Destroy(go, st.destroyDelay);
        w.Step(0.1f);
        EXPECT_EQ(go->life(), st.expected) << st.what;
        EXPECT_EQ(go->IsDestroying(), st.expected != Life::Alive) << st.what;
    }
    // Clock 1.3: past 1.1 but well short of 5.2, so the object can have ended only by the first
    // request.
    w.Step(1.0f);  // the first delay runs out
    EXPECT_FALSE(watch);
    EXPECT_EQ(g_lifeAtDestroy, Life::Dead);
    EXPECT_TRUE(g_destroyingAtDestroy) << "a dead object is still one being destroyed";
}

class FixedProbe : public WorldSystem {
public:
    std::vector<double> clocks;
    std::vector<float> dts;
    void FixedStep(float) override {
        clocks.push_back(World::Get().time());
        dts.push_back(Time::deltaTime());
    }
};

TEST_F(Lifecycle, FixedStepsPerFrameAndTheClockInsideThem) {
    World w;
    auto* probe = w.AddSystem(std::make_unique<FixedProbe>());
    w.Step(1.0f / 60);
    EXPECT_EQ(probe->clocks.size(), 0u);  // 0.0167 < 0.02
    // Two frames add up to 0.0333: one fixed step of 0.02 runs and 0.0133 is carried over. The
    // clock inside reads the fixed step's own time, 0.02, not the frame's 0.0333.
    w.Step(1.0f / 60);
    ASSERT_EQ(probe->clocks.size(), 1u);
    EXPECT_NEAR(probe->clocks[0], 0.02, 1e-6);
    EXPECT_FLOAT_EQ(probe->dts[0], 0.02f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60);  // restored after the steps
    probe->clocks.clear();
    // 0.0133 carried over plus 0.1 is 0.1133: five steps of 0.02, with 0.0133 left again.
    w.Step(0.1f);  // 5 steps
    EXPECT_EQ(probe->clocks.size(), 5u);
    probe->clocks.clear();
    // 0.0133 + 0.3333 = 0.3467 would be enough for 17 steps.
    w.Step(1.0f / 3);  // capped at 8
    EXPECT_EQ(probe->clocks.size(), 8u);
    // The cap cuts fixed steps, not time: the world clock still moves by the full third of a
    // second, to about 0.4667.
    EXPECT_NEAR(w.time(), 2.0 / 60 + 0.1 + 1.0 / 3, 1e-6);
}

}  // namespace

}  // namespace lifecycle_test
