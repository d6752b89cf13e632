/*
 * Exercises LevelLoader from JSON text to running objects. Component, record, enumeration and
 * asset types made for the tests are registered when the program starts, and the scenes and
 * templates below name them. Good scenes go through SceneFixture, and the tests read back fields,
 * references, hooks and activation order. Bad ones go through LoadErrors, mostly from one table
 * whose cases list the text that a single error line must hold. The later tests call
 * LevelLoader::LoadScene on a World of their own, to check what happens to objects already there
 * and how template copies get their ids.
 */
#include <gtest/gtest.h>

#include <set>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/data/LevelLoader.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestNames.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace loader_test {

// Test-only types, named so they cannot collide with the game's.
namespace {

// The values leave a gap between 1 and 5, so a number is told apart from a position in the list: 5
// reads as Gamma, while 3 is refused because no name has it.
enum class ProbeKind { Alpha = 0, Beta = 1, Gamma = 5 };
STONEWOOD_ENUM(ProbeKind, {"Alpha", 0}, {"Beta", 1}, {"Gamma", 5})

class ProbeAsset : public Asset {
public:
    // The same text must stand in three places: here, in the RegisterKind call below and as the
    // top-level key in kAssets.
    static const char* AssetKind() { return "probeThings"; }
    int weight = 0;
};
// Initialising this constant runs the lambda, which registers the asset kind before main starts
// and so before a test loads an asset.
const bool g_probeKind = [] {
    AssetDb::RegisterKind("probeThings", [](const std::string&, const Json& j, std::string& error) -> std::shared_ptr<Asset> {
        auto a = std::make_shared<ProbeAsset>();
        // The order of the checks matters: operator[] on a const Json needs an object that has the
        // key, so the first two conditions guard the third. A weight of 9 passes, while 9.5 or "9"
        // sets the error text and returns null.
        if (!j.is_object() || !j.contains("weight") || !j["weight"].is_number_integer()) {
            error = "needs an int weight";
            return nullptr;
        }
        a->weight = j["weight"].get<int>();
        return a;
    });
    return true;
}();

// Records what the loader and the hooks do to it: how often its methods ran, with which arguments,
// and at which point Awake and OnEnable came.
class TestTarget : public Component {
public:
    int calls = 0;
    int lastArg = 0;
    // -1 means the step has not run. Real values come from s_counter, which starts at 0 and counts
    // up, so they cannot be mistaken for it.
    int awakeOrder = -1, enableOrder = -1;
    // Shared by all TestTarget objects, in all worlds and across tests, which makes the order
    // numbers of different components comparable. A test that needs exact numbers has to reset it
    // first; comparing two numbers works from any start.
    static int s_counter;
    void Ping() { ++calls; }
    void PingWith(int v) {
        ++calls;
        lastArg = v;
    }
    // Keeps the arguments in call order, so a test can check both the values and the sequence of a
    // hook's calls.
    std::vector<ProbeKind> kinds;
    void PingKind(ProbeKind k) { kinds.push_back(k); }
    void Awake() override { awakeOrder = s_counter++; }
    void OnEnable() override { enableOrder = s_counter++; }
    static void Describe(TypeBuilder<TestTarget>& t) {
        t.State("calls", &TestTarget::calls);
        // Hooks reach methods by these registered names. Awake is left out, and the table below
        // relies on that: a hook calling it must fail with "unknown method".
        t.Method("Ping", &TestTarget::Ping);
        t.Method("PingWith", &TestTarget::PingWith);
        t.Method("PingKind", &TestTarget::PingKind);
    }
};
int TestTarget::s_counter = 0;
STONEWOOD_COMPONENT(TestTarget, "TestTarget");

// A second component type with no fields. It stands beside TestTarget on the same object, so a
// reference has to pick the right one of the two, and it serves as the wrong type in the error
// cases.
class TestOther : public Component {
public:
    static void Describe(TypeBuilder<TestOther>&) {}
};
STONEWOOD_COMPONENT(TestOther, "TestOther");

// A record nested in TestProbe, both as a single value and as list items. Its minimum and its
// reference show that checks and error paths reach inside: a count of -1 is reported at "record >
// count".
struct ProbeRecord {
    static const char* TypeName() { return "TestProbeRecord"; }
    int count = 0;
    std::string label;
    Ref<TestTarget> target;
    static void Describe(TypeBuilder<ProbeRecord>& t) {
        t.Field("count", &ProbeRecord::count).Min(0);
        t.Field("label", &ProbeRecord::label);
        t.Field("target", &ProbeRecord::target);
    }
};

// A list item with a reference that must be given. TestNeedy holds a list of these, so the error
// has to carry the item's index, as in "items[0] > target".
struct NeedyItem {
    static const char* TypeName() { return "TestNeedyItem"; }
    int count = 0;
    Ref<TestTarget> target;
    static void Describe(TypeBuilder<NeedyItem>& t) {
        t.Field("count", &NeedyItem::count);
        t.Field("target", &NeedyItem::target).Required();
    }
};

// Has a field of each value kind that the scenes below set, along with a hook, a limited number
// and a piece of runtime state. It also counts the frames in which it was updated.
class TestProbe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string text;
    // One enumeration field is written by name in the scene and the other by number, so both
    // spellings are read in one load.
    ProbeKind kind = ProbeKind::Alpha;
    ProbeKind kindByNumber = ProbeKind::Alpha;
    Vector3 offset;
    Quaternion turn;
    Color tint;
    Ref<GameObject> object;
    Ref<Transform> place;
    Ref<TestTarget> target;
    // A reference to the base type accepts different components: one scene below puts a TestOther
    // here, another a TestTarget.
    Ref<Component> anything;
    TemplateRef spawn;
    AssetRef<ProbeAsset> thing;
    EventHook onFire;
    ProbeRecord record;
    std::vector<int> numbers;
    std::vector<ProbeRecord> records;
    std::array<float, 3> triple{};
    Ref<TestTarget> needed;
    int percent = 50;
    int m_ticks = 0;

    void Fire() { onFire.Invoke(); }
    void Update() override { ++m_ticks; }
    static void Describe(TypeBuilder<TestProbe>& t) {
        t.Field("flag", &TestProbe::flag);
        // The minimum lies above the default of 0, and the scenes and templates here that are
        // meant to load set the count themselves.
        t.Field("count", &TestProbe::count).Min(1);
        t.Field("speed", &TestProbe::speed);
        t.Field("text", &TestProbe::text);
        t.Field("kind", &TestProbe::kind);
        t.Field("kindByNumber", &TestProbe::kindByNumber);
        t.Field("offset", &TestProbe::offset);
        t.Field("turn", &TestProbe::turn);
        t.Field("tint", &TestProbe::tint);
        t.Field("object", &TestProbe::object);
        t.Field("place", &TestProbe::place);
        t.Field("target", &TestProbe::target);
        t.Field("anything", &TestProbe::anything);
        t.Field("spawn", &TestProbe::spawn);
        t.Field("thing", &TestProbe::thing);
        t.Field("onFire", &TestProbe::onFire);
        t.Field("record", &TestProbe::record);
        t.Field("numbers", &TestProbe::numbers);
        t.Field("records", &TestProbe::records);
        t.Field("triple", &TestProbe::triple);
        // Both ends are allowed: a scene below loads with 100, and 101 is reported as above the
        // maximum.
        t.Field("percent", &TestProbe::percent).Range(0, 100);
        // State is registered apart from the fields: the loader knows the name but refuses it in
        // level data, with "runtime state" rather than "unknown field".
        t.State("m_ticks", &TestProbe::m_ticks);
        t.Method("Fire", &TestProbe::Fire);
    }
};
STONEWOOD_COMPONENT(TestProbe, "TestProbe");

// Like TestProbe but with a reference the level must supply.
class TestNeedy : public Component {
public:
    Ref<TestTarget> partner;
    std::vector<NeedyItem> items;
    static void Describe(TypeBuilder<TestNeedy>& t) {
        // Leaving the reference out is a load error. A template may still lack it if the scene
        // that places the template supplies it in an override.
        t.Field("partner", &TestNeedy::partner).Required();
        t.Field("items", &TestNeedy::items);
    }
};
STONEWOOD_COMPONENT(TestNeedy, "TestNeedy");

// The outer key is the asset kind and the inner keys are asset names. A field of type
// AssetRef<ProbeAsset> names just the asset, such as "heavy", since its type already gives the
// kind.
const char* kAssets = R"({"probeThings": {"heavy": {"weight": 9}, "light": {"weight": 1}}})";

// "pair" is complete in itself, with its references and its hook pointing at its own child.
// "needy" lacks its required partner, so it loads where a placement overrides that field and fails
// on its own.
const std::map<std::string, std::string> kTemplates = {
    // A template whose parts refer to each other: each copy must point at its own parts.
    {"templates/pair", R"({
        "id": "pair", "name": "Pair",
        "components": [ { "type": "TestProbe", "count": 2, "target": "#part:TestTarget",
                          "object": "#part", "onFire": [ { "call": "#part:TestTarget.Ping" } ] } ],
        "children": [ { "id": "part", "name": "Part", "position": [0, 1, 0],
                        "components": [ { "type": "TestTarget" } ] } ]
    })"},
    {"templates/needy", R"({ "id": "n", "name": "Needy", "components": [ { "type": "TestNeedy" } ] })"},
};

}  // namespace

// One scene sets the value kinds together, and the object "target" stands after the probe that
// refers to it, so references must also resolve to objects further down the file.
TEST(LevelLoader, GoodSceneReadsEveryValueKind) {
    SceneFixture f(R"({
      // comments are allowed in level files
      "objects": [
        { "id": "probe", "name": "Probe", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
          "scale": [2, 2, 2],
          "components": [
            { "type": "TestProbe", "flag": true, "count": 7, "speed": 2.5, "text": "hello",
              "kind": "Beta", "kindByNumber": 5, "offset": [0.5, -1, 4], "turn": [0, 0, 90],
              "tint": "#ff8000", "object": "#target", "place": "#target", "target": "#target:TestTarget",
              "anything": "#target:TestOther", "spawn": "templates/pair", "thing": "heavy",
              "onFire": [ { "call": "#target:TestTarget.Ping" },
                          { "call": "#target:TestTarget.PingWith", "arg": 42 },
                          { "call": "#target.SetActive", "arg": false } ],
              "record": { "count": 3, "label": "rec", "target": "#target:TestTarget" },
              "numbers": [1, 2, 3],
              "records": [ { "count": 1, "target": "#target:TestTarget" } ],
              "triple": [1, 2, 3.5], "percent": 100, "enabled": false }
          ] },
        { "id": "target", "name": "Target", "active": true,
          "components": [ { "type": "TestTarget" }, { "type": "TestOther" } ],
          "children": [ { "name": "Child", "position": [0, 0, 1] } ] }
      ]
    })",
                   1, kTemplates, kAssets);
    // An assertion rather than an expectation: after a failed load the lookups below would have
    // nothing to find.
    ASSERT_TRUE(f.errors.empty());
    auto* p = f.Get<TestProbe>("probe");
    auto* t = f.Get<TestTarget>("target");
    ASSERT_TRUE(p && t);
    GameObject* probe = f.Obj("probe");
    EXPECT_EQ(probe->name, "Probe");
    EXPECT_EQ(probe->tag, "Player");
    EXPECT_NEAR(probe->transform()->position().y, 2, 1e-5);
    EXPECT_NEAR(probe->transform()->forward().x, 1, 1e-5);  // yaw 90 faces +X
    EXPECT_NEAR(probe->transform()->localScale().z, 2, 1e-5);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->text, "hello");
    EXPECT_EQ(p->kind, ProbeKind::Beta);
    EXPECT_EQ(p->kindByNumber, ProbeKind::Gamma);
    EXPECT_FLOAT_EQ(p->offset.z, 4);
    // The three angles are degrees. A turn of 90 about Z takes right, (1, 0, 0), to (0, 1, 0), so
    // y comes out as 1.
    EXPECT_NEAR((p->turn * Vector3::right()).y, 1, 1e-5);
    // The middle pair of "#ff8000" is hex 80, which is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(p->tint.g, 128.0f / 255, 1e-5);
    EXPECT_EQ(p->object.get(), f.Obj("target"));
    // The reference is written "#target" with no component after it. The type of the field decides
    // what it becomes: the object itself for the field above, its Transform here.
    EXPECT_EQ(p->place.get(), f.Obj("target")->transform());
    EXPECT_EQ(p->target.get(), t);
    // For a field of the base type the name after the colon does the choosing: TestOther is found
    // although TestTarget comes first on that object.
    EXPECT_EQ(p->anything.get(), f.Get<TestOther>("target"));
    ASSERT_TRUE(p->spawn);
    // The template's name is "pair", without the "templates/" that the field's text starts with.
    EXPECT_EQ(p->spawn->name, "pair");
    ASSERT_TRUE(p->thing);
    EXPECT_EQ(p->thing->weight, 9);
    EXPECT_EQ(p->record.count, 3);
    EXPECT_EQ(p->record.label, "rec");
    EXPECT_EQ(p->record.target.get(), t);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p->records.size(), 1u);
    EXPECT_EQ(p->records[0].target.get(), t);
    EXPECT_FLOAT_EQ(p->triple[2], 3.5f);
    EXPECT_EQ(p->percent, 100);
    // "enabled" is accepted beside the component's own fields although Describe does not register
    // it.
    EXPECT_FALSE(p->enabled());

    // The hook calls the registered methods in order, the last one deactivating the target.
    p->Fire();
    // Ping and PingWith add one each, which makes 2, and 42 arrives through PingWith. The probe
    // itself is disabled, but Fire is called directly and still runs the hook.
    EXPECT_EQ(t->calls, 2);
    EXPECT_EQ(t->lastArg, 42);
    EXPECT_FALSE(f.Obj("target")->activeSelf());
}

TEST(LevelLoader, SceneActivatesAllCreationStepsBeforeAnyEnablingStep) {
    // With the counter back at 0 and two targets, the expected sequence is Awake of a at 0, Awake
    // of b at 1, OnEnable of a at 2 and OnEnable of b at 3. The comparisons below chain these four
    // together.
    TestTarget::s_counter = 0;
    SceneFixture f(R"({"objects": [
        { "id": "a", "components": [ { "type": "TestTarget" } ] },
        { "id": "b", "components": [ { "type": "TestTarget" } ] } ]})");
    auto* a = f.Get<TestTarget>("a");
    auto* b = f.Get<TestTarget>("b");
    ASSERT_TRUE(a && b);
    EXPECT_LT(a->awakeOrder, b->awakeOrder);
    EXPECT_LT(b->awakeOrder, a->enableOrder);
    EXPECT_LT(a->enableOrder, b->enableOrder);
}

TEST(LevelLoader, InactiveObjectsAndDisabledComponentsWaitForActivation) {
    SceneFixture f(R"({"objects": [
        { "id": "off", "active": false, "components": [ { "type": "TestTarget" } ] },
        { "id": "on", "components": [ { "type": "TestTarget", "enabled": false } ] } ]})");
    auto* off = f.Get<TestTarget>("off");
    auto* on = f.Get<TestTarget>("on");
    ASSERT_TRUE(off && on);
    EXPECT_EQ(off->awakeOrder, -1);  // never created while inactive
    EXPECT_FALSE(off->isActiveAndEnabled());
    // Disabling a component is weaker than deactivating its object: Awake has run here, and just
    // OnEnable is held back.
    EXPECT_NE(on->awakeOrder, -1);
    EXPECT_EQ(on->enableOrder, -1);
}

TEST(LevelLoader, TemplateInstancesGetTheirOwnReferences) {
    SceneFixture f(R"({"objects": [ { "id": "holder", "components": [ { "type": "TestProbe", "count": 1,
                       "spawn": "templates/pair" } ] } ]})",
                   1, kTemplates);
    auto* holder = f.Get<TestProbe>("holder");
    ASSERT_TRUE(holder && holder->spawn);
    GameObject* a = f.world.Instantiate(*holder->spawn, Vector3(0, 0, 0), Quaternion::identity());
    GameObject* b = f.world.Instantiate(*holder->spawn, Vector3(5, 0, 0), Quaternion::identity());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    auto* pa = a->GetComponent<TestProbe>();
    auto* pb = b->GetComponent<TestProbe>();
    ASSERT_TRUE(pa && pb);
    // The part is fetched through the hierarchy and not through the reference under test, so the
    // comparison below does not depend on the loader's own lookup.
    auto* partA = a->transform()->GetChild(0)->gameObject();
    auto* partB = b->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(pa->target.get(), partA->GetComponent<TestTarget>());
    EXPECT_EQ(pb->target.get(), partB->GetComponent<TestTarget>());
    EXPECT_EQ(pa->object.get(), partA);
    EXPECT_EQ(pb->object.get(), partB);
    // Both copies come from the root id "pair", yet each object in the world needs an id of its
    // own.
    EXPECT_NE(a->id, b->id);
    // The part lies at (0, 1, 0) relative to its root, so in the copy placed at x = 5 it has a
    // world x of 5.
    EXPECT_NEAR(partB->transform()->position().x, 5, 1e-5);

    // Changing one copy leaves the other alone; hooks reach their own copy.
    pa->count = 99;
    // 2 is the count written in the template. If the copies shared a component, it would read 99
    // here.
    EXPECT_EQ(pb->count, 2);
    pb->Fire();
    EXPECT_EQ(partA->GetComponent<TestTarget>()->calls, 0);
    EXPECT_EQ(partB->GetComponent<TestTarget>()->calls, 1);

    // Each copy was activated on instantiation.
    EXPECT_TRUE(pa->isActiveAndEnabled());
    EXPECT_TRUE(partB->GetComponent<TestTarget>()->isActiveAndEnabled());
}

TEST(LevelLoader, PlacedTemplatesTakeOverridesAndSceneReferences) {
    // Overrides are keyed by component type. An object inside a placed template is addressed by
    // the placement's id, a dot and its own id, so the child of "p1" is "p1.part". References
    // written inside the template stay as they are and resolve within the copy, while those in an
    // override resolve against the scene.
    SceneFixture f(R"({"objects": [
        { "id": "target", "components": [ { "type": "TestTarget" } ] },
        { "template": "templates/pair", "id": "p1", "position": [3, 0, 0],
          "override": { "TestProbe": { "count": 5, "anything": "#target:TestTarget" } } },
        { "template": "templates/pair", "id": "p2" },
        { "template": "templates/needy", "id": "n1", "override": { "TestNeedy": { "partner": "#p1.part:TestTarget" } } },
        { "id": "user", "components": [ { "type": "TestProbe", "count": 1, "target": "#p2.part:TestTarget", "object": "#p1" } ] }
    ]})",
                   1, kTemplates);
    ASSERT_TRUE(f.errors.empty());
    auto* p1 = f.Get<TestProbe>("p1");
    auto* p2 = f.Get<TestProbe>("p2");
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->count, 5);
    // p2 has no override and keeps the template's count, which shows that p1's override of 5 did
    // not change the template itself.
    EXPECT_EQ(p2->count, 2);
    EXPECT_EQ(p1->anything.get(), f.Get<TestTarget>("target"));
    EXPECT_EQ(p1->target.get(), f.Get<TestTarget>("p1.part"));
    EXPECT_EQ(p2->target.get(), f.Get<TestTarget>("p2.part"));
    EXPECT_NE(p1->target.get(), p2->target.get());
    // The required partner that "needy" lacks comes from the override and points into another
    // placed template.
    EXPECT_EQ(f.Get<TestNeedy>("n1")->partner.get(), f.Get<TestTarget>("p1.part"));
    EXPECT_EQ(f.Get<TestProbe>("user")->target.get(), f.Get<TestTarget>("p2.part"));
    EXPECT_EQ(f.Get<TestProbe>("user")->object.get(), f.Obj("p1"));
    EXPECT_NEAR(f.Obj("p1")->transform()->position().x, 3, 1e-5);
    // The placement gives an id and a position but no name, so the name comes from the template.
    EXPECT_EQ(f.Obj("p1")->name, "Pair");
}

TEST(LevelLoader, FixtureStepsFrames) {
    SceneFixture f(R"({"objects": [ { "id": "p", "components": [ { "type": "TestProbe", "count": 1 } ] } ]})");
    f.StepSeconds(0.5f);
    // Half a second makes 30 frames at 60 per second, and Update ran once in each of them.
    EXPECT_EQ(f.world.frameCount(), 30u);
    EXPECT_EQ(f.Get<TestProbe>("p")->m_ticks, 30);
    EXPECT_EQ(f.Get<TestProbe>("nobody"), nullptr);
}

// One row of the error table. The first text labels the case in failure messages and, passed
// through CaseName, becomes the name of the test.
struct BadCase {
    const char* what;
    const char* scene;
    std::vector<std::string> fragments;  // all in one error line
};

class LevelLoaderErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(LevelLoaderErrors, NamesFileObjectComponentAndField) {
    const BadCase& c = GetParam();
    // kTemplates is const, so the broken template goes into a copy. It is on hand for all the
    // cases but is an error just for the one that places it.
    auto templates = kTemplates;
    templates["templates/broken"] = R"({ "name": "Broken", "components": [ { "type": "TestProbe", "count": "x" } ] })";
    auto errors = LoadErrors(c.scene, templates);
    ASSERT_FALSE(errors.empty()) << c.what;
    bool found = false;
    // A case passes when a single line holds all its fragments. Fragments spread over two lines do
    // not count, since the place and the message must be reported together. Other error lines may
    // stand beside it.
    for (auto& e : errors) {
        bool all = true;
        for (auto& frag : c.fragments) all = all && e.find(frag) != std::string::npos;
        found = found || all;
    }
    // Gathers the whole list for the failure message, so that a changed wording can be read
    // straight from the test output.
    std::string joined;
    for (auto& e : errors) joined += "\n  " + e;
    EXPECT_TRUE(found) << c.what << ": got" << joined;
}

// Puts one component on object "a", which is why the expected paths start with objects[0] "A".
// Object "t" is there to be referred to and has both target types. The pieces join as adjacent
// string literals, so the argument has to be a literal and not a variable.
#define ONE(comp) R"({"objects": [ { "id": "a", "name": "A", "components": [ )" comp R"( ] }, { "id": "t", "name": "T", "components": [ { "type": "TestTarget" }, { "type": "TestOther" } ] } ]})"

INSTANTIATE_TEST_SUITE_P(
    Table, LevelLoaderErrors,
    ::testing::Values(
        BadCase{"invalid JSON", "{\n  \"objects\": [\n    { \"id\": \"a\" \n  ]\n}", {"scene.json: line 4, column 3", "invalid JSON"}},
        BadCase{"unknown component type", ONE(R"({ "type": "TestProbez" })"),
                {"scene.json: objects[0] \"A\" > components[0]", "unknown component type \"TestProbez\"", "did you mean \"TestProbe\""}},
        BadCase{"unknown field", ONE(R"({ "type": "TestProbe", "count": 1, "speeed": 1 })"),
                {"objects[0] \"A\" > TestProbe > speeed: unknown field", "did you mean \"speed\""}},
        BadCase{"wrong value type", ONE(R"({ "type": "TestProbe", "count": "four" })"),
                {"scene.json: objects[0] \"A\" > TestProbe > count: expected int, got \"four\""}},
        BadCase{"wrong value type in a list", ONE(R"({ "type": "TestProbe", "count": 1, "numbers": [1, true] })"),
                {"TestProbe > numbers[1]: expected int, got true"}},
        BadCase{"unknown enumeration name", ONE(R"({ "type": "TestProbe", "count": 1, "kind": "Delta" })"),
                {"TestProbe > kind: unknown ProbeKind \"Delta\"", "Alpha, Beta, Gamma"}},
        BadCase{"unknown enumeration number", ONE(R"({ "type": "TestProbe", "count": 1, "kind": 3 })"),
                {"TestProbe > kind: no ProbeKind value 3"}},
        BadCase{"dangling reference", ONE(R"({ "type": "TestProbe", "count": 1, "target": "#nobody:TestTarget" })"),
                {"objects[0] \"A\" > TestProbe > target", "dangling reference \"#nobody:TestTarget\""}},
        BadCase{"reference to the wrong component type", ONE(R"({ "type": "TestProbe", "count": 1, "target": "#t:TestOther" })"),
                {"TestProbe > target", "reference to the wrong component type: expected TestTarget, got TestOther"}},
        BadCase{"reference to a missing component", ONE(R"({ "type": "TestProbe", "count": 1, "target": "#a" })"),
                {"TestProbe > target", "has no TestTarget"}},
        BadCase{"reference without #", ONE(R"({ "type": "TestProbe", "count": 1, "object": "t" })"),
                {"TestProbe > object: expected reference"}},
        BadCase{"missing required reference", ONE(R"({ "type": "TestNeedy" })"),
                {"scene.json: objects[0] \"A\" > TestNeedy > partner: missing required reference"}},
        BadCase{"missing required reference in a record", ONE(R"({ "type": "TestNeedy", "partner": "#t:TestTarget", "items": [ { "count": 1 } ] })"),
                {"TestNeedy > items[0] > target: missing required reference"}},
        BadCase{"missing required reference of a placed template",
                R"({"objects": [ { "template": "templates/needy", "id": "n" } ]})",
                {"objects[0] \"n\" > TestNeedy > partner: missing required reference"}},
        BadCase{"duplicate id", R"({"objects": [ { "id": "a" }, { "id": "b", "children": [ { "id": "a", "name": "Again" } ] } ]})",
                {"objects[1] \"b\" > children[0] \"Again\"", "duplicate id \"a\"", "also at objects[0] \"a\""}},
        BadCase{"template missing", R"({"objects": [ { "template": "templates/nothing" } ]})",
                {"objects[0] \"templates/nothing\" > template", "no file data/templates/nothing.json"}},
        BadCase{"template leaving data/", R"({"objects": [ { "template": "templates/../../etc/passwd" } ]})",
                {"template name \"templates/../../etc/passwd\" leaves data/"}},
        BadCase{"template field leaving data/", ONE(R"({ "type": "TestProbe", "count": 1, "spawn": "templates/../build" })"),
                {"TestProbe > spawn: template name \"templates/../build\" leaves data/"}},
        BadCase{"template with an absolute name", ONE(R"({ "type": "TestProbe", "count": 1, "spawn": "/etc/passwd" })"),
                {"TestProbe > spawn: expected \"templates/NAME\""}},
        BadCase{"template with a backslash", ONE(R"({ "type": "TestProbe", "count": 1, "spawn": "templates/..\\x" })"),
                {"TestProbe > spawn", "contains a backslash"}},
        BadCase{"template with errors", R"({"objects": [ { "template": "templates/broken" } ]})",
                {"data/templates/broken.json: \"Broken\" > TestProbe > count: expected int, got \"x\""}},
        BadCase{"asset missing", ONE(R"({ "type": "TestProbe", "count": 1, "thing": "feather" })"),
                {"TestProbe > thing: no probeThings asset \"feather\" in data/assets.json"}},
        BadCase{"asset leaving data/", ONE(R"({ "type": "TestProbe", "count": 1, "thing": "../secret" })"),
                {"TestProbe > thing: asset name \"../secret\" leaves data/"}},
        BadCase{"below the minimum", ONE(R"({ "type": "TestProbe", "count": 0 })"),
                {"TestProbe > count: 0 is below the minimum 1"}},
        BadCase{"above the maximum", ONE(R"({ "type": "TestProbe", "count": 1, "percent": 101 })"),
                {"TestProbe > percent: 101 is above the maximum 100"}},
        BadCase{"range inside a record", ONE(R"({ "type": "TestProbe", "count": 1, "record": { "count": -1, "target": "#t:TestTarget" } })"),
                {"TestProbe > record > count: -1 is below the minimum 0"}},
        BadCase{"runtime state in level data", ONE(R"({ "type": "TestProbe", "count": 1, "m_ticks": 3 })"),
                {"TestProbe > m_ticks: runtime state"}},
        BadCase{"hook calling an unregistered method", ONE(R"({ "type": "TestProbe", "count": 1, "onFire": [ { "call": "#t:TestTarget.Awake" } ] })"),
                {"TestProbe > onFire[0]", "unknown method \"Awake\" on TestTarget"}},
        BadCase{"hook with a wrong argument", ONE(R"({ "type": "TestProbe", "count": 1, "onFire": [ { "call": "#t:TestTarget.Ping", "arg": 1 } ] })"),
                {"TestProbe > onFire[0]", "takes no argument"}},
        BadCase{"hook SetActive without argument", ONE(R"({ "type": "TestProbe", "count": 1, "onFire": [ { "call": "#t.SetActive" } ] })"),
                {"TestProbe > onFire[0]", "needs a bool argument"}},
        BadCase{"hook with a misspelt enumeration name",
                ONE(R"({ "type": "TestProbe", "count": 1, "onFire": [ { "call": "#t:TestTarget.PingKind", "arg": "Betta" } ] })"),
                {"scene.json: objects[0] \"A\" > TestProbe > onFire[0]",
                 "method \"PingKind\" needs a ProbeKind argument, got \"Betta\" (one of Alpha, Beta, Gamma)"}},
        BadCase{"hook with an enumeration number that has no name",
                ONE(R"({ "type": "TestProbe", "count": 1, "onFire": [ { "call": "#t:TestTarget.PingKind", "arg": 3 } ] })"),
                {"TestProbe > onFire[0]", "needs a ProbeKind argument, got 3"}},
        BadCase{"hook with a truth value for an enumeration",
                ONE(R"({ "type": "TestProbe", "count": 1, "onFire": [ { "call": "#t:TestTarget.PingKind", "arg": true } ] })"),
                {"TestProbe > onFire[0]", "needs a ProbeKind argument"}},
        BadCase{"hook without the enumeration argument",
                ONE(R"({ "type": "TestProbe", "count": 1, "onFire": [ { "call": "#t:TestTarget.PingKind" } ] })"),
                {"TestProbe > onFire[0]", "needs a ProbeKind argument"}},
        BadCase{"unknown object key", R"({"objects": [ { "id": "a", "positon": [0, 0, 0] } ]})",
                {"objects[0] \"a\": unknown key \"positon\"", "did you mean \"position\""}},
        BadCase{"override of a missing component", R"({"objects": [ { "template": "templates/pair", "override": { "TestOther": {} } } ]})",
                {"override > TestOther: the template's root object has no TestOther"}},
        BadCase{"not a scene", R"([1, 2])", {"scene.json: expected a scene"}},
        BadCase{"unknown field of a record", ONE(R"({ "type": "TestProbe", "count": 1, "record": { "cuont": 1, "target": "#t:TestTarget" } })"),
                {"TestProbe > record > cuont: unknown field", "did you mean \"count\""}},
        // Every line ends with where the value stands, the object's id and what wrote the object.
        BadCase{"error with its line, column, id and source",
                "{\"objects\": [\n { \"id\": \"a\", \"source\": \"levels/x.py:7\", \"components\": [\n"
                "  { \"type\": \"TestProbe\", \"count\": \"four\" } ] } ]}",
                {"count: expected int, got \"four\" (line 3, column 26, object #a, made by levels/x.py:7)"}},
        BadCase{"error in a list item without an id of its own",
                "{\"objects\": [ { \"id\": \"a\", \"children\": [ { \"components\": [\n"
                "  { \"type\": \"TestProbe\", \"count\": 1,\n    \"numbers\": [1,\n      true] } ] } ] } ]}",
                {"numbers[1]: expected int, got true (line 4, column 7, object #a)"}},
        BadCase{"dangling reference at its line", "{\"objects\": [ { \"id\": \"a\", \"components\": [\n"
                "  { \"type\": \"TestProbe\", \"count\": 1, \"target\": \"#b:TestTarget\" } ] } ]}",
                {"dangling reference \"#b:TestTarget\"", "(line 2, column 38, object #a)"}},
        BadCase{"source that is no text", R"({"objects": [ { "id": "a", "source": 3 } ]})",
                {"objects[0] \"a\" > source: expected text, got 3"}}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return CaseName(info.param.what); });

TEST(LevelLoader, HookPassesAnEnumerationArgumentByNameOrNumber) {
    SceneFixture f(R"({"objects": [
        { "id": "probe", "components": [ { "type": "TestProbe", "count": 1,
            "onFire": [ { "call": "#target:TestTarget.PingKind", "arg": "Gamma" },
                        { "call": "#target:TestTarget.PingKind", "arg": 1 } ] } ] },
        { "id": "target", "components": [ { "type": "TestTarget" } ] } ]})");
    ASSERT_TRUE(f.errors.empty());
    f.Get<TestProbe>("probe")->Fire();
    // The name "Gamma" and the number 1, which is Beta, both arrive as enumeration values, in the
    // order the hook lists them.
    EXPECT_EQ(f.Get<TestTarget>("target")->kinds, (std::vector<ProbeKind>{ProbeKind::Gamma, ProbeKind::Beta}));
}

TEST(LevelLoader, FilesMayNameTheSchemaAnEditorChecksThemAgainst) {
    const std::string schema = R"("$schema": "../../build/level.schema.json")";
    std::map<std::string, std::string> templates = {
        {"templates/named", "{ " + schema + R"(, "id": "n", "components": [ { "type": "TestTarget" } ] })"}};
    // The key stands at the top of both the scene and the template it places, so both kinds of
    // file are checked here.
    EXPECT_TRUE(LoadErrors("{ " + schema + R"(, "objects": [ { "template": "templates/named" } ] })", templates).empty());
    // Only at the top of a file: inside, it is no key of a scene object.
    auto errors = LoadErrors(R"({ "objects": [ { "id": "a", )" + schema + " } ] }");
    // Exactly one error: the misplaced key must not bring others with it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("unknown key \"$schema\""), std::string::npos) << errors[0];
}

TEST(LevelLoader, AMissingTemplateIsTheOnlyErrorOfThePlacement) {
    // The second object refers to the failed placement twice, to its root and to something inside
    // it. Neither may be reported as dangling, since both follow from the missing template and
    // would hide the real cause.
    auto errors = LoadErrors(R"({"objects": [ { "template": "templates/nothing", "id": "n" },
        { "id": "a", "components": [ { "type": "TestProbe", "count": 1, "target": "#n:TestTarget",
                                       "object": "#n.inner" } ] } ]})");
    std::string joined;
    for (auto& e : errors) joined += "\n  " + e;
    ASSERT_EQ(errors.size(), 1u) << joined;
    EXPECT_NE(errors[0].find("no file data/templates/nothing.json"), std::string::npos) << errors[0];
}

TEST(LevelLoader, EveryErrorOfAFileIsListed) {
    auto errors = LoadErrors(R"({"objects": [
        { "id": "a", "components": [ { "type": "Nope" }, { "type": "TestProbe", "count": "x", "speed": "y" } ] },
        { "id": "a" } ]})");
    // The four are the unknown type, the bad count, the bad speed and the second "a". Finding one
    // must not end the checking of that component or of the file.
    EXPECT_GE(errors.size(), 4u);
}

TEST(LevelLoader, TemplateFileCheckedOnItsOwnNeedsItsRequiredReferences) {
    auto data = MakeTestGameData(kTemplates);
    // CheckTemplate takes the text of the template and the name to show in errors, and returns the
    // list of errors. An empty list means the template can be copied without help from a scene.
    EXPECT_TRUE(LevelLoader::CheckTemplate(*data, kTemplates.at("templates/pair"), "pair.json").empty());
    auto errors = LevelLoader::CheckTemplate(*data, kTemplates.at("templates/needy"), "needy.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("needy.json: \"Needy\" > TestNeedy > partner: missing required reference"), std::string::npos);
    // A field naming that template would instantiate it as it is: an error too.
    auto fieldErrors = LoadErrors(R"({"objects": [ { "id": "a", "components": [ { "type": "TestProbe", "count": 1,
                                      "spawn": "templates/needy" } ] } ]})",
                                  kTemplates);
    // The template loads when a scene places it with an override, but a spawn field has no
    // override to supply the partner. The error is reported on the field that names the template.
    ASSERT_FALSE(fieldErrors.empty());
    EXPECT_NE(fieldErrors[0].find("template \"templates/needy\" does not load"), std::string::npos);
}

TEST(LevelLoader, FailedLoadLeavesTheWorldAlone) {
    World w;
    auto data = MakeTestGameData();
    // The first object is valid and the second is not. The world must end up without either of
    // them, so a load cannot leave the part that came before the error.
    auto r = LevelLoader::LoadScene(w, *data, R"({"objects": [ { "id": "a" }, { "id": "b", "components": [ { "type": "Nope" } ] } ]})",
                                    "bad.json");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(w.LiveObjectCount(), 0u);
}

// A scene replacing another: the new objects come after the survivors, in file order, numbered
// and searched as if they had been created in this world one by one, and they run.
TEST(LevelLoader, LoadedSceneJoinsTheWorldAfterTheSurvivorsInFileOrder) {
    World w;
    auto data = MakeTestGameData(kTemplates);
    GameObject* survivor = w.CreateObject("Survivor");
    // This flag carries the object through ClearScene. "Old" does not have it and goes, along with
    // its TestTarget, which would otherwise show up in the search results below.
    survivor->dontDestroyOnLoad = true;
    auto* kept = survivor->AddComponent<TestTarget>();
    w.CreateObject("Old")->AddComponent<TestTarget>();

    // The callback passed last clears the old scene as part of the load, so that the new objects
    // join a world that holds just the survivor.
    auto r = LevelLoader::LoadScene(w, *data, R"({"objects": [
        { "id": "a", "components": [ { "type": "TestTarget" }, { "type": "TestProbe", "count": 1 } ],
          "children": [ { "id": "a.child", "components": [ { "type": "TestTarget" } ] } ] },
        { "template": "templates/pair", "id": "p" },
        { "id": "b", "components": [ { "type": "TestTarget" } ] } ]})",
                                    "scene.json", [&] { w.ClearScene(); });
    ASSERT_TRUE(r.ok());
    // The roots are the two plain objects and the placed template. "a.child" is not among them
    // because it hangs below "a".
    ASSERT_EQ(r.roots.size(), 3u);

    std::vector<std::string> ids;
    for (auto& o : w.Objects()) {
        // The survivor was made in code and has no id from the scene, so it is recognised by its
        // name.
        ids.push_back(o->name == "Survivor" ? "(survivor)" : o->id);
        EXPECT_EQ(&o->world(), &w);
    }
    // Parents come before their children, and a whole subtree comes before the next root:
    // "a.child" stands ahead of "p".
    EXPECT_EQ(ids, (std::vector<std::string>{"(survivor)", "a", "a.child", "p", "p.part", "b"}));

    auto targets = w.FindObjectsOfType<TestTarget>();
    // Five are the survivor's own and the four from the scene, on a, a.child, p.part and b. A
    // sixth would mean that the one on "Old" was still there.
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_EQ(targets[0], kept);
    const std::vector<std::string> owners = {"a", "a.child", "p.part", "b"};
    // Starts at 1 because the survivor is first and is not in owners, hence the i - 1. Starting
    // there also leaves a predecessor for comparing the creation order, which must rise strictly
    // from one to the next.
    for (size_t i = 1; i < targets.size(); ++i) {
        EXPECT_EQ(targets[i]->gameObject()->id, owners[i - 1]);
        EXPECT_GT(targets[i]->CreationOrder(), targets[i - 1]->CreationOrder());
        EXPECT_TRUE(targets[i]->isActiveAndEnabled());
    }
    // Two probes exist, on "a" and on the placed pair. The search must return the one that comes
    // first in the file.
    EXPECT_EQ(w.FindObjectOfType<TestProbe>(), r.roots[0]->GetComponent<TestProbe>());

    // Objects made after the load are numbered after it.
    auto* later = w.CreateObject("Later")->AddComponent<TestTarget>();
    EXPECT_GT(later->CreationOrder(), targets.back()->CreationOrder());
    w.Step(1.0f / 60);
    // One step gives one Update, so the loaded component takes part in frames from the first step
    // on and is not updated twice.
    EXPECT_EQ(r.roots[0]->GetComponent<TestProbe>()->m_ticks, 1);
}

// Template copies without an id are numbered per world: a load goes on from the numbers already
// taken, a failed load takes none, and copies placed while the old scene goes keep theirs.
TEST(LevelLoader, UnnamedTemplateCopiesAreNumberedAcrossLoads) {
    World w;
    auto data = MakeTestGameData(kTemplates);
    const std::string scene = R"({"objects": [ { "template": "templates/pair" } ]})";
    const std::string broken = R"({"objects": [ { "template": "templates/pair" }, { "components": [ { "type": "Nope" } ] } ]})";
    // Loads the text and returns the ids of the first root and of its child, or "(failed)". The
    // optional function runs after the old scene is cleared and before the new objects join, which
    // lets a test place a copy in between.
    auto pairId = [&](const std::string& text, const std::function<void()>& beforeBuild) -> std::string {
        auto r = LevelLoader::LoadScene(w, *data, text, "scene.json", [&] {
            w.ClearScene();
            if (beforeBuild) beforeBuild();
        });
        if (!r.ok()) return "(failed)";
        return r.roots.at(0)->id + " " + r.roots.at(0)->transform()->GetChild(0)->gameObject()->id;
    };
    EXPECT_EQ(pairId(scene, {}), "pair@1 part@1");
    EXPECT_EQ(pairId(broken, {}), "(failed)");
    // The number is 2 and not 3: the broken scene also placed a pair, but its load failed and used
    // up no number. The first copy is gone by now, and its 1 is still not given out again.
    EXPECT_EQ(pairId(scene, {}), "pair@2 part@2");

    GameObject* placed = nullptr;
    // This copy is made inside the load, after the clearing. It takes 3, and the pair of the scene
    // being loaded goes on with 4.
    auto placeOne = [&] { placed = w.Instantiate(*data->Template("templates/pair").tmpl); };
    EXPECT_EQ(pairId(scene, placeOne), "pair@4 part@4");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->id, "pair@3");
    EXPECT_EQ(w.LiveObjectCount(), 4u);  // the placed copy and the scene's, each with its part
}

// Two templates whose objects share ids (every pickup template's root is "pickup") give their
// copies distinct ids: one count for all templates, never reused for a later copy.
TEST(LevelLoader, CopiesOfDifferentTemplatesWithTheSameIdsGetDistinctIds) {
    // The two templates have the same text, so just the world's numbering can keep their copies
    // apart.
    World w;
    auto data = MakeTestGameData({{"templates/a", R"({"id": "pickup", "children": [{"id": "icon"}]})"},
                                  {"templates/b", R"({"id": "pickup", "children": [{"id": "icon"}]})"}});
    std::set<std::string> ids;
    // Alternates between the two templates, a for even k and b for odd. The second value that
    // insert returns is false for an id already in the set, so a repeat fails at once. Six copies
    // with a root and an icon each give twelve ids.
    for (int k = 0; k < 6; ++k) {
        GameObject* go = w.Instantiate(*data->Template(k % 2 ? "templates/b" : "templates/a").tmpl);
        ASSERT_TRUE(go);
        EXPECT_TRUE(ids.insert(go->id).second) << go->id;
        EXPECT_TRUE(ids.insert(go->transform()->GetChild(0)->gameObject()->id).second);
        // The third copy is destroyed, but its ids stay in the set. A later copy that took over
        // one of them would fail the check above.
        if (k == 2) w.Destroy(go);
        w.Step(1.0f / 60);
    }
}

TEST(GameDataNames, StayInsideTheDataFolder) {
    // CheckName returns an empty text for a name it accepts and a message otherwise. Folders,
    // capitals, dashes, underscores and a dot inside a name are all accepted.
    for (const char* ok : {"templates/rock", "templates/ui/popup", "Blue", "pictures/a-b_c.png"})
        EXPECT_EQ(GameData::CheckName(ok), "") << ok;
    // Refused are the empty name, parent steps at the start or in the middle, absolute and drive
    // paths, backslashes, empty or single-dot parts, a leading tilde and a line break.
    for (const char* bad : {"", "../x", "templates/../../x", "/etc/passwd", "templates\\x", "C:/x", "a//b", "./a",
                            "templates/.", "~/x", "a/\n"})
        EXPECT_NE(GameData::CheckName(bad), "") << bad;
}

}  // namespace loader_test
