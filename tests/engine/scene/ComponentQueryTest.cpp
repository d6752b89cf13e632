// Component searches and the world's lists after components and objects come and go: the
// type tests by class id must answer as dynamic_cast does, and compaction must leave every
// list in creation order without the destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace component_query_test {

namespace {

struct QueryBase : Component {};
struct QueryDerived : QueryBase {
    int updates = 0;
    void Update() override { ++updates; }
};
struct QueryOther : Component {};
// Not a component: reached by a cross-cast from a component that also derives from it.
struct QueryMixin {
    virtual ~QueryMixin() = default;
    int mixinValue = 7;
};
struct QueryWithMixin : Component, QueryMixin {};
// Keeps both empty entry points.
struct QueryPassive : Component {};
struct QueryLate : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void LateUpdate() override {
        if (log) log->push_back(name);
    }
};

TEST(ComponentQuery, TypeTestsAnswerAsDynamicCastAcrossRepeatedAsks) {
    World w;
    GameObject* go = w.CreateObject("A");
    auto* other = go->AddComponent<QueryOther>();
    auto* derived = go->AddComponent<QueryDerived>();
    auto* mixed = go->AddComponent<QueryWithMixin>();
    for (int pass = 0; pass < 3; ++pass) {  // the first ask fills the tables, later ones read them
        EXPECT_EQ(go->GetComponent<QueryBase>(), derived);
        EXPECT_EQ(go->GetComponent<QueryDerived>(), derived);
        EXPECT_EQ(go->GetComponent<QueryOther>(), other);
        EXPECT_EQ(go->GetComponent<QueryWithMixin>(), mixed);
        QueryMixin* m = go->GetComponent<QueryMixin>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m, static_cast<QueryMixin*>(mixed));
        EXPECT_EQ(m->mixinValue, 7);
        EXPECT_EQ(go->GetComponents<QueryBase>().size(), 1u);
        EXPECT_EQ(go->GetComponents<Component>().size(), 3u);
        EXPECT_EQ(ComponentCast<QueryBase>(static_cast<Component*>(other)), nullptr);
        EXPECT_EQ(ComponentCast<QueryMixin>(static_cast<Component*>(derived)), nullptr);
    }
    // A component not attached to any object has no class id yet and still answers.
    auto loose = Component::Create<QueryDerived>();
    EXPECT_EQ(loose->classId(), 0u);
    EXPECT_EQ(ComponentCast<QueryBase>(static_cast<Component*>(loose.get())), loose.get());
    EXPECT_EQ(ComponentCast<QueryOther>(static_cast<Component*>(loose.get())), nullptr);
}

TEST(ComponentQuery, ListsStayInCreationOrderWithoutTheDestroyed) {
    World w;
    std::vector<std::string> log;
    std::vector<GameObject*> objs;
    std::vector<QueryLate*> lates;
    for (int i = 0; i < 8; ++i) {
        GameObject* go = w.CreateObject("O" + std::to_string(i));
        go->AddComponent<QueryPassive>();
        auto* late = go->AddComponent<QueryLate>();
        late->log = &log;
        late->name = go->name;
        go->AddComponent<QueryDerived>();
        objs.push_back(go);
        lates.push_back(late);
    }
    EXPECT_EQ(w.FindObjectsOfType<QueryDerived>().size(), 8u);  // the type index exists from here
    w.Step(1.0f / 60);
    // Destroy objects at both ends and in the middle, and single components of survivors, in
    // an order unlike creation order.
    w.Destroy(objs[5]);
    w.Destroy(objs[0]);
    w.Destroy(lates[3]);
    w.Destroy(objs[7]);
    w.Destroy(objs[2]->GetComponent<QueryDerived>());
    w.Step(1.0f / 60);
    log.clear();
    w.Step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"O1", "O2", "O4", "O6"}));
    std::vector<std::string> names;
    for (auto& o : w.Objects()) names.push_back(o->name);
    EXPECT_EQ(names, (std::vector<std::string>{"O1", "O2", "O3", "O4", "O6"}));
    std::vector<std::string> derivedOn;
    for (QueryDerived* d : w.FindObjectsOfType<QueryDerived>()) derivedOn.push_back(d->gameObject()->name);
    EXPECT_EQ(derivedOn, (std::vector<std::string>{"O1", "O3", "O4", "O6"}));
    EXPECT_EQ(objs[2]->Components().size(), 2u);
    EXPECT_EQ(objs[3]->Components().size(), 2u);
    EXPECT_EQ(objs[3]->GetComponent<QueryLate>(), nullptr);
    // Updates still reach every survivor once a frame.
    for (QueryDerived* d : w.FindObjectsOfType<QueryDerived>()) EXPECT_EQ(d->updates, 3) << d->gameObject()->name;
    // Components made after the compaction join the end of every list.
    GameObject* late = w.CreateObject("O8");
    auto* l8 = late->AddComponent<QueryLate>();
    l8->log = &log;
    l8->name = "O8";
    auto* d8 = late->AddComponent<QueryDerived>();
    log.clear();
    w.Step(1.0f / 60);  // starts, then updates in the same frame
    w.Step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"O1", "O2", "O4", "O6", "O8", "O1", "O2", "O4", "O6", "O8"}));
    EXPECT_EQ(d8->updates, 2);
    EXPECT_EQ(w.FindObjectsOfType<QueryDerived>().back(), d8);
}

}  // namespace

}  // namespace component_query_test
