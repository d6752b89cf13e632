#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/World.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace runtime_robustness_test {

// Objects going away while something still points at them: hooks bound in level data, named
// messages, and the delayed calls and routines of a scene that is being replaced. None of this
// may run on a dead object (the sanitizer build of CI would see it) or run late.

namespace {

// What happened, in order, across objects that may be gone by the time the test looks.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
bool Logged(const std::string& what) {
    for (auto& l : Log())
        if (l == what) return true;
    return false;
}

class RelProbe : public Component {
public:
    EventHook onFire;
    bool survive = false;       // kept across scene loads
    bool scheduleAtStart = false;
    bool loadOnUpdate = false;  // asks for the "relNew" scene in its first Update
    int hits = 0;

    std::string Name() const { return gameObject()->name; }
    void Awake() override {
        if (survive) gameObject()->dontDestroyOnLoad = true;
    }
    void Start() override {
        if (!scheduleAtStart) return;
        Invoke("Ping", 0.5f);
        StartRoutine(Waiting(0.5f, "waited"));
        StartRoutine(EveryFrame());
    }
    void Update() override {
        if (!loadOnUpdate) return;
        loadOnUpdate = false;
        world().LoadScene("relNew");
        // Asked for in the same frame as the load: pending when it happens.
        Invoke("Ping", 0.05f);
        StartRoutine(Waiting(0.05f, "late"));
    }
    void OnDestroy() override {
        Log().push_back(Name() + ".OnDestroy");
        // Scheduling from a dying object schedules nothing (the engine warns about the routine).
        Diag::SetQuiet(true);
        Invoke("Ping", 0.0f);
        StartRoutine(Waiting(0.0f, "fromOnDestroy"));
        Diag::SetQuiet(false);
    }
    void Ping() { Log().push_back(Name() + ".Ping"); }
    void Hit(int amount) {
        hits += amount;
        Log().push_back(Name() + ".Hit");
    }
    // Destroys the object it is on while a message or hook is still going through it.
    void Vanish() {
        Log().push_back(Name() + ".Vanish");
        Destroy(gameObject());
    }
    Routine Waiting(float seconds, std::string what) {
        co_await WaitSeconds{seconds};
        Log().push_back(Name() + "." + what);
    }
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            Log().push_back(Name() + ".frame");
        }
    }
    void Fire() { onFire.Invoke(); }

    static void Describe(TypeBuilder<RelProbe>& t) {
        t.Field("onFire", &RelProbe::onFire);
        t.Field("survive", &RelProbe::survive);
        t.Field("scheduleAtStart", &RelProbe::scheduleAtStart);
        t.Field("loadOnUpdate", &RelProbe::loadOnUpdate);
        t.State("hits", &RelProbe::hits);
        t.Method("Ping", &RelProbe::Ping);
        t.Method("Hit", &RelProbe::Hit);
        t.Method("Vanish", &RelProbe::Vanish);
        t.Method("Fire", &RelProbe::Fire);
    }
};
STONEWOOD_COMPONENT(RelProbe, "ReliabilityTestProbe");

constexpr float kDt = 1.0f / 60;

TEST(RuntimeRobustness, HookCallsToDestroyedTargetsAreSkipped) {
    Log().clear();
    SceneFixture f(R"({"objects": [
        { "id": "source", "name": "Source", "components": [ { "type": "ReliabilityTestProbe", "onFire": [
            { "call": "#gone:ReliabilityTestProbe.Ping" },
            { "call": "#gone.SetActive", "arg": true },
            { "call": "#kept:ReliabilityTestProbe.Hit", "arg": 3 },
            { "call": "#goneChild:ReliabilityTestProbe.Ping" },
            { "call": "#kept:ReliabilityTestProbe.Ping" } ] } ] },
        { "id": "gone", "name": "Gone", "components": [ { "type": "ReliabilityTestProbe" } ],
          "children": [ { "id": "goneChild", "name": "GoneChild", "components": [ { "type": "ReliabilityTestProbe" } ] } ] },
        { "id": "kept", "name": "Kept", "components": [ { "type": "ReliabilityTestProbe" } ] } ]})");
    f.Step();
    Destroy(f.Obj("gone"));  // its child goes with it
    f.Step();
    ASSERT_EQ(f.Obj("gone"), nullptr);
    ASSERT_EQ(f.Obj("goneChild"), nullptr);
    Log().clear();
    f.Get<RelProbe>("source")->Fire();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Kept.Hit", "Kept.Ping"}));
    EXPECT_EQ(f.Get<RelProbe>("kept")->hits, 3);
}

TEST(RuntimeRobustness, HookWhoseCallsDestroyTheirOwnTargetsGoesOnSafely) {
    Log().clear();
    // The first call destroys the object that holds the hook and the target of later calls; the
    // objects stay until the end of the frame, and nothing is reached once they are gone.
    SceneFixture f(R"({"objects": [
        { "id": "source", "name": "Source", "components": [ { "type": "ReliabilityTestProbe", "onFire": [
            { "call": "#source:ReliabilityTestProbe.Vanish" },
            { "call": "#other:ReliabilityTestProbe.Vanish" },
            { "call": "#other:ReliabilityTestProbe.Ping" } ] } ] },
        { "id": "other", "name": "Other", "components": [ { "type": "ReliabilityTestProbe" } ] } ]})");
    f.Step();
    Ref<RelProbe> source = f.Get<RelProbe>("source");
    source->Fire();
    source->Fire();  // the same frame: still there, destroyed at its end
    f.Step();
    EXPECT_FALSE(source);
    EXPECT_EQ(f.Obj("other"), nullptr);
    EXPECT_TRUE(Logged("Other.Ping"));
    EXPECT_TRUE(Logged("Source.OnDestroy"));
    EXPECT_TRUE(Logged("Other.OnDestroy"));
    EXPECT_FALSE(Logged("Source.fromOnDestroy"));
    EXPECT_EQ(f.world.LiveObjectCount(), 0u);
}

TEST(RuntimeRobustness, NamedMessagesToDestroyedObjectsDoNothing) {
    Log().clear();
    SceneFixture f(R"({"objects": [
        { "id": "target", "name": "Target", "components": [ { "type": "ReliabilityTestProbe" }, { "type": "ReliabilityTestProbe" } ] } ]})");
    f.Step();
    Ref<GameObject> target = f.Obj("target");
    Ref<RelProbe> first = f.Get<RelProbe>("target");

    // A receiver that destroys its object mid-message: the message still reaches the second
    // component in this frame, as the object lives until the frame ends.
    SendMessage(target.get(), "Vanish");
    EXPECT_EQ(Log(), (std::vector<std::string>{"Target.Vanish", "Target.Vanish"}));
    f.Step();
    ASSERT_FALSE(target);
    ASSERT_FALSE(first);
    Log().clear();
    SendMessage(target.get(), "Hit", Arg{5});
    SendMessage(target.get(), "Ping");
    EXPECT_TRUE(Log().empty());

    // A message to a component destroyed on an object that stays.
    GameObject* holder = f.world.CreateObject("Holder");
    auto* a = holder->AddComponent<RelProbe>();
    auto* b = holder->AddComponent<RelProbe>();
    Ref<RelProbe> gone = a;
    f.world.Destroy(a);
    f.Step();
    EXPECT_FALSE(gone);
    Log().clear();
    SendMessage(holder, "Hit", Arg{2});
    EXPECT_EQ(Log(), (std::vector<std::string>{"Holder.Hit"}));
    EXPECT_EQ(b->hits, 2);
}

// Two scenes in memory in front of the real data folder.
std::shared_ptr<GameData> TwoScenes() {
    auto data = MakeTestGameData();
    data->AddFile("build.json", R"({"scenes": ["relOld", "relNew"]})");
    data->AddFile("scenes/relOld.json", R"({"objects": [
        { "name": "Old", "components": [ { "type": "ReliabilityTestProbe", "scheduleAtStart": true } ],
          "children": [ { "name": "OldChild", "components": [ { "type": "ReliabilityTestProbe", "scheduleAtStart": true } ] } ] },
        { "name": "Loader", "components": [ { "type": "ReliabilityTestProbe", "scheduleAtStart": true } ] },
        { "name": "Keeper", "components": [ { "type": "ReliabilityTestProbe", "scheduleAtStart": true, "survive": true } ] } ]})");
    data->AddFile("scenes/relNew.json", R"({"objects": [ { "name": "New", "components": [ { "type": "ReliabilityTestProbe" } ] } ]})");
    return data;
}

TEST(RuntimeRobustness, SceneLoadRunsNoneOfTheOldScenesCallsOrRoutines) {
    Log().clear();
    auto data = TwoScenes();
    World w;
    SceneManager::Install(w, data);
    ASSERT_TRUE(SceneManager::LoadNow(w, *data, "relOld"));
    w.Step(kDt);  // starts: half-second calls and routines, and a routine every frame
    w.Step(kDt);
    EXPECT_TRUE(Logged("Old.frame"));
    size_t pending = w.PendingCalls(), routines = w.RunningRoutines();
    EXPECT_EQ(pending, 4u);
    EXPECT_EQ(routines, 8u);

    // In the middle of a frame, one of the old scene's objects asks for the next scene and
    // schedules more; the load happens at the end of this frame.
    for (auto& o : w.Objects())
        if (o->name == "Loader") o->GetComponent<RelProbe>()->loadOnUpdate = true;
    w.Step(kDt);
    ASSERT_EQ(w.sceneName, "relNew");
    ASSERT_NE(w.FindByName("New"), nullptr);
    EXPECT_EQ(w.FindByName("Old"), nullptr);
    Log().clear();

    for (int i = 0; i < 120; ++i) w.Step(kDt);  // two seconds: everything scheduled is long due
    for (auto& l : Log()) {
        EXPECT_EQ(l.rfind("Keeper.", 0), 0u) << "after the load the old scene ran " << l;
    }
    // The survivor's own calls and routines go on as before.
    EXPECT_TRUE(Logged("Keeper.Ping"));
    EXPECT_TRUE(Logged("Keeper.waited"));
    EXPECT_TRUE(Logged("Keeper.frame"));
    EXPECT_EQ(w.PendingCalls(), 0u);
    EXPECT_EQ(w.RunningRoutines(), 1u);  // the survivor's every-frame routine
}

TEST(RuntimeRobustness, SceneThatFailsToLoadKeepsTheOldScenesSchedule) {
    Log().clear();
    auto data = TwoScenes();
    data->AddFile("scenes/relNew.json", R"({"objects": [ { "components": [ { "type": "NoSuchComponent" } ] } ]})");
    World w;
    SceneManager::Install(w, data);
    ASSERT_TRUE(SceneManager::LoadNow(w, *data, "relOld"));
    w.Step(kDt);
    for (auto& o : w.Objects())
        if (o->name == "Loader") o->GetComponent<RelProbe>()->loadOnUpdate = true;
    Diag::SetQuiet(true);
    w.Step(kDt);
    Diag::SetQuiet(false);
    auto diag = Diag::Take();
    EXPECT_FALSE(diag.empty());
    EXPECT_EQ(w.sceneName, "relOld");
    for (int i = 0; i < 60; ++i) w.Step(kDt);
    EXPECT_TRUE(Logged("Old.Ping"));
    EXPECT_TRUE(Logged("OldChild.waited"));
    EXPECT_TRUE(Logged("Loader.late"));
}

}  // namespace

}  // namespace runtime_robustness_test
