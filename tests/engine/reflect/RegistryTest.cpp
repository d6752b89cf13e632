/*
 * Exercises the type registry with an enum, a record and two components, one derived from the
 * other, whose Describe functions register fields and methods. The tests look these up by name,
 * then read fields and call methods through the descriptions they get back. The same method
 * descriptions drive EventHook, where a call pairs a target with a method and an argument; the sum
 * kept in got shows which calls ran.
 */
#include <gtest/gtest.h>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace registry_test {

namespace {

// The gap between 0 and 3 makes Beta's value differ from its position in the list, so code that
// mixed up the two would not find its name.
enum class RegistryTestKind { Alpha = 0, Beta = 3 };
STONEWOOD_ENUM(RegistryTestKind, {"Alpha", 0}, {"Beta", 3})

struct RegistryTestRecord {
    int count = 0;
    Ref<GameObject> where;
    static const char* TypeName() { return "RegistryTestRecord"; }
    static void Describe(TypeBuilder<RegistryTestRecord>& t) {
        t.Field("count", &RegistryTestRecord::count);
        t.Field("where", &RegistryTestRecord::where).Required();
    }
};

class RegistryBase : public Component {
public:
    int baseValue = 1;
    static void Describe(TypeBuilder<RegistryBase>& t) { t.Field("baseValue", &RegistryBase::baseValue); }
};
STONEWOOD_COMPONENT(RegistryBase, "RegistryTestBase");

// Has fields of several kinds, so the registry must name number, enum, list, reference and hook
// types. Hit adds its argument instead of storing it, which makes a skipped or doubled call
// visible in got.
class RegistryDerived : public RegistryBase {
public:
    float speed = 2.5f;
    RegistryTestKind kind = RegistryTestKind::Beta;
    std::vector<RegistryTestRecord> records;
    Ref<RegistryBase> other;
    EventHook onThing;
    int m_hits = 0;
    int got = 0;
    void Hit(int n) { got += n; }
    void Reset() { got = 0; }
    static void Describe(TypeBuilder<RegistryDerived>& t) {
        t.Base<RegistryBase>();
        t.Field("speed", &RegistryDerived::speed).Range(0, 10);
        t.Field("kind", &RegistryDerived::kind);
        t.Field("records", &RegistryDerived::records);
        t.Field("other", &RegistryDerived::other).Required();
        t.Field("onThing", &RegistryDerived::onThing);
        // Added with State instead of Field: AllFields still lists it, but its role sets it apart.
        t.State("m_hits", &RegistryDerived::m_hits);
        t.Method("Hit", &RegistryDerived::Hit);
        t.Method("Reset", &RegistryDerived::Reset);
    }
};
STONEWOOD_COMPONENT(RegistryDerived, "RegistryTestDerived");

TEST(Registry, FieldsAndMethodsByName) {
    const TypeInfo* t = TypeRegistry::Get().Find("RegistryTestDerived");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isComponent);
    EXPECT_EQ(t->Base(), TypeRegistry::Get().Find("RegistryTestBase"));
    std::vector<std::string> names;
    for (auto* f : t->AllFields()) names.push_back(f->name);
    // Inherited fields come first, then the type's own in the order in which Describe adds them.
    EXPECT_EQ(names, (std::vector<std::string>{"baseValue", "speed", "kind", "records", "other", "onThing", "m_hits"}));
    EXPECT_EQ(t->FindField("speed")->Kind(), "float");
    EXPECT_EQ(t->FindField("kind")->Kind(), "RegistryTestKind");
    EXPECT_EQ(t->FindField("records")->Kind(), "list<RegistryTestRecord>");
    EXPECT_EQ(t->FindField("other")->Kind(), "ref<RegistryTestBase>");
    EXPECT_EQ(t->FindField("onThing")->Kind(), "hook");
    EXPECT_TRUE(t->FindField("other")->required);
    EXPECT_EQ(t->FindField("m_hits")->role, FieldRole::State);
    EXPECT_EQ(*t->FindField("speed")->max, 10);
    EXPECT_EQ(t->FindField("nope"), nullptr);
    ASSERT_NE(t->FindMethod("Hit"), nullptr);
    EXPECT_EQ(t->FindMethod("Hit")->param, ArgKind::Int);
    EXPECT_EQ(t->FindMethod("Reset")->param, ArgKind::None);
    EXPECT_EQ(t->FindMethod("Explode"), nullptr);

    World w;
    auto* c = w.CreateObject("x")->AddComponent<RegistryDerived>();
    EXPECT_EQ(c->type(), t);
    t->FindMethod("Hit")->call(c, Arg{4});
    t->FindMethod("Hit")->call(c, Arg{2.0f});  // numbers convert
    EXPECT_EQ(c->got, 6);
    // The codec works on the memory that access points to. An enum is written by name, so kind
    // gives "Beta" and not 3.
    EXPECT_EQ(t->FindField("kind")->codec->Write(t->FindField("kind")->access(c)), "Beta");
    EXPECT_EQ(t->FindField("speed")->codec->Write(t->FindField("speed")->access(c)), 2.5);
}

TEST(Registry, GameObjectSetActiveIsReachable) {
    const TypeInfo* t = TypeRegistry::Get().Find("GameObject");
    ASSERT_NE(t, nullptr);
    World w;
    GameObject* go = w.CreateObject("x");
    t->FindMethod("SetActive")->call(go, Arg{false});
    EXPECT_FALSE(go->activeSelf());
}

TEST(Registry, HooksSkipDestroyedTargets) {
    World w;
    auto* a = w.CreateObject("a")->AddComponent<RegistryDerived>();
    GameObject* bObj = w.CreateObject("b");
    auto* b = bObj->AddComponent<RegistryDerived>();
    const MethodInfo* hit = a->type()->FindMethod("Hit");
    EventHook hook;
    // The target that will be destroyed comes first, so the second Invoke also proves that an
    // empty reference does not stop the calls after it.
    hook.calls.push_back({Ref<Object>(b), hit, Arg{1}, "#b:RegistryTestDerived.Hit"});
    hook.calls.push_back({Ref<Object>(a), hit, Arg{2}, "#a:RegistryTestDerived.Hit"});
    int listened = 0;
    hook.AddListener([&] { ++listened; });
    hook.Invoke();
    EXPECT_EQ(a->got, 2);
    EXPECT_EQ(b->got, 1);
    // The object lives until the end of the next step, which also empties the hook's reference.
    // After that b dangles and must not be read, so only a is checked: 2 + 2 = 4.
    Destroy(bObj);
    w.Step(0.1f);
    hook.Invoke();
    EXPECT_EQ(a->got, 4);
    EXPECT_EQ(listened, 2);
    EventHook empty;
    empty.Invoke();  // does nothing
    EXPECT_TRUE(empty.empty());
}

TEST(Registry, AHookRunsItsCallsAsTheyStandAtEachInvoke) {
    World w;
    auto* a = w.CreateObject("a")->AddComponent<RegistryDerived>();
    auto* b = w.CreateObject("b")->AddComponent<RegistryDerived>();
    const MethodInfo* hit = a->type()->FindMethod("Hit");
    EventHook hook;
    hook.calls.push_back({Ref<Object>(a), hit, Arg{1}, "#a:RegistryTestDerived.Hit"});
    hook.Invoke();
    hook.Invoke();
    EXPECT_EQ(a->got, 2);
    // Each change between two runs is seen by the next one.
    hook.calls[0].arg = Arg{5};
    hook.Invoke();
    EXPECT_EQ(a->got, 7);
    // Only the target changes; the argument stays 5, so b receives 5 and a keeps its 7.
    hook.calls[0].target = Ref<Object>(b);
    hook.Invoke();
    EXPECT_EQ(b->got, 5);
    hook.calls.push_back({Ref<Object>(a), hit, Arg{10}, "#a:RegistryTestDerived.Hit"});
    // Both calls run now: b goes from 5 to 10, and a from 7 to 17.
    hook.Invoke();
    EXPECT_EQ(a->got, 17);
    EXPECT_EQ(b->got, 10);
    hook.calls.clear();
    hook.AddListener([&] { a->got = -1; });
    // With no calls left the listener still runs. Had the cleared call to b survived, b would
    // stand at 15.
    hook.Invoke();
    EXPECT_EQ(a->got, -1);
    EXPECT_EQ(b->got, 10);
}

}  // namespace

}  // namespace registry_test
