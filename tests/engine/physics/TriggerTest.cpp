#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace trigger_test {

namespace {

// Writes "<object> Enter <other object>" lines into a shared journal.
class TriggerJournal : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::function<void(const std::string&, Collider&)> onEvent;
    void OnTriggerEnter(Collider& o) override { Note("Enter", o); }
    void OnTriggerStay(Collider& o) override { Note("Stay", o); }
    void OnTriggerExit(Collider& o) override { Note("Exit", o); }
    static void Describe(TypeBuilder<TriggerJournal>&) {}

private:
    void Note(const std::string& what, Collider& o) {
        if (journal) journal->push_back(gameObject()->name + " " + what + " " + o.gameObject()->name);
        if (onEvent) onEvent(what, o);
    }
};
STONEWOOD_COMPONENT(TriggerJournal, "PhysicsTestTriggerJournal");

// A journal that heeds only objects carrying a TriggerBadge, and the badge.
class TriggerBadge : public Component {
public:
    static void Describe(TypeBuilder<TriggerBadge>&) {}
};
STONEWOOD_COMPONENT(TriggerBadge, "PhysicsTestTriggerBadge");
class BadgeJournal : public TriggerJournal {
public:
    static void Describe(TypeBuilder<BadgeJournal>& t) { t.HearsTriggersOnlyFrom<TriggerBadge>(); }
};
STONEWOOD_COMPONENT(BadgeJournal, "PhysicsTestBadgeJournal");

// Tears the whole scene down from inside a notification.
class SceneWiper : public Component {
public:
    void OnTriggerEnter(Collider&) override { world().ClearScene(); }
    static void Describe(TypeBuilder<SceneWiper>&) {}
};
STONEWOOD_COMPONENT(SceneWiper, "PhysicsTestSceneWiper");

class Triggers : public ::testing::Test {
protected:
    World world;
    std::vector<std::string> journal;

    TriggerJournal* Listen(GameObject* go) {
        auto* j = go->AddComponent<TriggerJournal>();
        j->journal = &journal;
        return j;
    }
    GameObject* Zone(const std::string& name, const Vector3& pos, const Vector3& size) {
        GameObject* go = world.CreateObject(name);
        go->transform()->SetPosition(pos);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(size);
        return go;
    }
    GameObject* Walker(const std::string& name, const Vector3& pos) {
        GameObject* go = world.CreateObject(name);
        go->transform()->SetPosition(pos);
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->SetRadius(0.5f);
        cap->SetHeight(2);
        cap->SetCenter({0, 1, 0});
        return go;
    }
    // Journal lines for one object only.
    std::vector<std::string> Of(const std::string& name) const {
        std::vector<std::string> out;
        for (auto& l : journal)
            if (l.rfind(name + " ", 0) == 0) out.push_back(l);
        return out;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& what) {
        int n = 0;
        for (auto& l : lines) n += l == what;
        return n;
    }
};

TEST_F(Triggers, CapsuleWalkingThroughAZoneEntersStaysAndLeaves) {
    GameObject* zone = Zone("Zone", {0, 1, 0}, {2, 2, 2});
    GameObject* walker = Walker("Walker", {-3, 0, 0});
    Listen(zone);
    Listen(walker);
    // Walk along +X at 2.5 units a second, one fixed step per frame.
    std::vector<std::string> sequence;  // compressed: one entry per run of equal lines
    for (int frame = 0; frame < 150; ++frame) {
        walker->transform()->Translate({2.5f * World::kFixedStep, 0, 0});
        size_t before = journal.size();
        world.Step(World::kFixedStep);
        for (size_t i = before; i < journal.size(); ++i)
            if (journal[i].rfind("Zone ", 0) == 0 && (sequence.empty() || sequence.back() != journal[i]))
                sequence.push_back(journal[i]);
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"Zone Enter Walker", "Zone Stay Walker", "Zone Exit Walker"}));
    // The zone spans x in [-1, 1] and the walker is 1 wide: inside for 3 units = 1.2 s = 60 steps.
    auto zoneLines = Of("Zone");
    EXPECT_EQ(Count(zoneLines, "Zone Enter Walker"), 1);
    EXPECT_NEAR(Count(zoneLines, "Zone Stay Walker"), 59, 1);
    EXPECT_EQ(Count(zoneLines, "Zone Exit Walker"), 1);
    // The walker's own components hear the same contact.
    EXPECT_EQ(Count(Of("Walker"), "Walker Enter Zone"), 1);
    EXPECT_EQ(Count(Of("Walker"), "Walker Exit Zone"), 1);
}

TEST_F(Triggers, StayIsOncePerFixedStepAndEnterComesWithoutStay) {
    GameObject* zone = Zone("Zone", {}, {4, 4, 4});
    Walker("Walker", {});
    Listen(zone);
    world.Step(World::kFixedStep * 3);  // three fixed steps in one frame
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Enter Walker", "Zone Stay Walker", "Zone Stay Walker"}));
}

TEST_F(Triggers, PulsedTriggerReentersWhatIsInsideAndNeverLeaves) {
    // The gathering sensor's rhythm: its box switches every 0.3 s. Each switch back on reports
    // what is inside as entering; switching off reports nothing.
    GameObject* sensor = Zone("Sensor", {}, {3, 2, 3});
    auto* box = sensor->GetComponent<BoxCollider>();
    Listen(sensor);
    Walker("Rock", {0.5f, 0, 0});
    Walker("Tree", {-0.5f, 0, 0.5f});
    GameObject* far = Walker("FarRock", {20, 0, 0});
    const float frame = 1.0f / 60;
    double nextSwitch = 0;
    int switchesOn = 0;
    bool movedFar = false;
    for (int i = 0; i < 180; ++i) {  // 3 seconds
        if (world.time() >= nextSwitch - 1e-9) {
            box->SetEnabled(!box->enabled());
            if (box->enabled()) ++switchesOn;
            nextSwitch = world.time() + 0.3;
        }
        if (!movedFar && world.time() > 1.0) {  // a third one walks in while the sensor is off or on
            far->transform()->SetPosition({0, 0, -0.5f});
            movedFar = true;
        }
        world.Step(frame);
    }
    auto lines = Of("Sensor");
    EXPECT_EQ(Count(lines, "Sensor Exit Rock") + Count(lines, "Sensor Exit Tree") + Count(lines, "Sensor Exit FarRock"), 0);
    // Enabled at t=0, 0.6, 1.2, ...: five times in three seconds.
    EXPECT_EQ(switchesOn, 5);
    EXPECT_EQ(Count(lines, "Sensor Enter Rock"), 5);
    EXPECT_EQ(Count(lines, "Sensor Enter Tree"), 5);
    EXPECT_GE(Count(lines, "Sensor Enter FarRock"), 3);
    // Nothing is heard while the box is off: stays come only in "on" windows (15 steps each).
    EXPECT_LE(Count(lines, "Sensor Stay Rock"), 5 * 15);
    EXPECT_GE(Count(lines, "Sensor Stay Rock"), 5 * 13);
}

TEST_F(Triggers, OffAndOnBetweenTwoStepsStillReentersAndTriggerFlagOffLeaves) {
    GameObject* zone = Zone("Zone", {}, {4, 4, 4});
    Walker("Walker", {});
    Listen(zone);
    world.Step(World::kFixedStep);
    auto* box = zone->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    box->SetEnabled(true);
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Enter Walker", "Zone Enter Walker"}));
    // No longer a trigger, still enabled: the contact ends with a leave.
    journal.clear();
    box->SetTrigger(false);
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Exit Walker"}));
}

TEST_F(Triggers, DeactivatedOrDestroyedObjectsEndContactsSilently) {
    GameObject* zone = Zone("Zone", {}, {6, 4, 6});
    GameObject* a = Walker("A", {-1, 0, 0});
    GameObject* b = Walker("B", {1, 0, 0});
    Listen(zone);
    world.Step(World::kFixedStep);
    journal.clear();
    a->SetActive(false);
    world.Destroy(b);
    world.Step(World::kFixedStep);  // b goes at the end of this frame
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Stay B"}));
    journal.clear();
    a->SetActive(true);
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Enter A"}));
    EXPECT_EQ(world.GetSystem<PhysicsWorld>()->contactCount(), 1u);
}

TEST_F(Triggers, EveryComponentOfAnActiveObjectHearsEvenDisabledOnes) {
    GameObject* zone = Zone("Zone", {}, {4, 4, 4});
    Walker("Walker", {});
    Listen(zone);
    TriggerJournal* off = Listen(zone);
    off->SetEnabled(false);
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Enter Walker", "Zone Enter Walker"}));
}

TEST_F(Triggers, NoContactsBetweenSolidsOrWithinOneObject) {
    GameObject* go = Zone("Zone", {}, {4, 4, 4});
    auto* inner = go->AddComponent<SphereCollider>();  // same object: never a contact
    inner->SetTrigger(true);
    Walker("A", {});
    Walker("B", {0.2f, 0, 0});  // two solids: no contact between them
    Listen(go);
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Enter A", "Zone Enter B", "Zone Enter A", "Zone Enter B"}));
}

TEST_F(Triggers, OrderIsLeavesThenEntersThenStaysByCreation) {
    GameObject* z1 = Zone("Z1", {}, {4, 4, 4});
    GameObject* z2 = Zone("Z2", {}, {4, 4, 4});
    GameObject* stay = Walker("Stayer", {});
    GameObject* leave = Walker("Leaver", {});
    Listen(z1);
    Listen(z2);
    Listen(stay);
    world.Step(World::kFixedStep);
    journal.clear();
    leave->transform()->SetPosition({50, 0, 0});
    Walker("Newcomer", {});
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "Z1 Exit Leaver", "Z2 Exit Leaver",
                           "Z1 Enter Newcomer", "Z2 Enter Newcomer",
                           "Z1 Stay Z2", "Z2 Stay Z1",  // two triggers touch each other too
                           "Z1 Stay Stayer", "Stayer Stay Z1", "Z2 Stay Stayer", "Stayer Stay Z2",
                       }));
    (void)stay;
}

TEST_F(Triggers, CallbacksThatDestroyDeactivateOrCreateAreSafe) {
    // Under the address sanitizer this also proves no freed memory is touched.
    GameObject* zone = Zone("Zone", {}, {6, 4, 6});
    GameObject* a = Walker("A", {-1, 0, 0});
    GameObject* b = Walker("B", {1, 0, 0});
    GameObject* c = Walker("C", {0, 0, 1});
    TriggerJournal* j = Listen(zone);
    Listen(zone);  // a second listener, after the one that acts
    j->onEvent = [&](const std::string& what, Collider& other) {
        if (what != "Enter") return;
        if (other.gameObject() == a) {
            a->SetActive(false);  // the rest of A's notifications are dropped
            GameObject* spawned = Walker("Spawned", {0, 0, 0});
            spawned->AddComponent<SphereCollider>()->SetTrigger(true);
        }
        if (other.gameObject() == b) zone->AddComponent<TriggerJournal>()->journal = &journal;  // hears it too
    };
    c->AddComponent<SceneWiper>();
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Enter A", "Zone Enter B", "Zone Enter B", "Zone Enter B",
                                                 "Zone Enter C", "Zone Enter C", "Zone Enter C"}));
    EXPECT_EQ(world.LiveObjectCount(), 0u);
    world.Step(World::kFixedStep);
    world.Step(World::kFixedStep);
    EXPECT_EQ(world.GetSystem<PhysicsWorld>()->contactCount(), 0u);
    EXPECT_EQ(world.GetSystem<PhysicsWorld>()->colliderCount(), 0u);
}

TEST_F(Triggers, ObjectsHearOnlyOnceTheyHaveAHandlerEvenOneAddedMidContact) {
    // The walker starts with no component that handles trigger contacts; the zone's handler
    // gives it one while the contact is being told, and it hears that same contact.
    GameObject* zone = Zone("Zone", {}, {4, 4, 4});
    GameObject* w = Walker("W", {});
    TriggerJournal* added = nullptr;
    Listen(zone)->onEvent = [&](const std::string& what, Collider&) {
        if (what == "Enter") (added = Listen(w));
    };
    world.Step(World::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"Zone Enter W", "W Enter Zone"}));
    // A destroyed handler hears until it is freed at the end of the frame, then nothing more;
    // a new one hears the contact go on.
    world.Destroy(added);
    world.Step(World::kFixedStep);
    world.Step(World::kFixedStep);
    EXPECT_EQ(Of("W"), (std::vector<std::string>{"W Enter Zone", "W Stay Zone"}));
    Listen(w);
    world.Step(World::kFixedStep);
    EXPECT_EQ(Of("W"), (std::vector<std::string>{"W Enter Zone", "W Stay Zone", "W Stay Zone"}));
}

TEST_F(Triggers, ContactsSurviveManySteps) {
    // A lasting contact keeps a single record, whatever the churn around it.
    GameObject* zone = Zone("Zone", {}, {4, 4, 4});
    Walker("W", {});
    Listen(zone);
    for (int i = 0; i < 20; ++i) {
        GameObject* tmp = Walker("T", {0.5f, 0, 0});
        world.Step(World::kFixedStep);
        world.Destroy(tmp);
    }
    world.Step(World::kFixedStep);  // the last one goes at the end of this frame
    world.Step(World::kFixedStep);
    EXPECT_EQ(world.GetSystem<PhysicsWorld>()->contactCount(), 1u);
    EXPECT_EQ(Count(journal, "Zone Enter W"), 1);
    EXPECT_EQ(Count(journal, "Zone Exit T"), 0);
}

}  // namespace

}  // namespace trigger_test

namespace trigger_test {
namespace {

// Colliders that keep still are kept aside and not worked out again; each way a still one can
// change must still show in the very next step, and one that stops moving keeps its contact.
TEST_F(Triggers, AStillColliderThatChangesIsSeenByTheNextStepAndKeepsItsContactOnceStill) {
    // Radius and Center go through the setters; Registry writes the field the way level data
    // does (through the registered field, then FieldsWritten).
    enum class How { Position, ParentMoves, Enabling, Scale, Radius, Center, Registry };
    for (How how : {How::Position, How::ParentMoves, How::Enabling, How::Scale, How::Radius, How::Center, How::Registry}) {
        SCOPED_TRACE(static_cast<int>(how));
        world.ClearScene();
        world.Step(0);
        journal.clear();
        Listen(Zone("Zone", {0, 1, 0}, {2, 2, 2}));
        // Enough still neighbours far off that the still ones get a structure of their own.
        for (int i = 0; i < 60; ++i) Walker("Filler", {30.0f + static_cast<float>(i % 10) * 3, 0, static_cast<float>(i / 10) * 3});
        GameObject* parent = world.CreateObject("Parent");
        parent->transform()->SetPosition({-20, 0, 0});
        GameObject* rock = world.CreateObject("Rock", how == How::ParentMoves ? parent->transform() : nullptr);
        const bool grows = how == How::Scale || how == How::Radius || how == How::Registry;
        const Vector3 start = how == How::Enabling ? Vector3(0.5f, 1, 0) : grows ? Vector3(0, 1, 2.5f) : Vector3(-20, 1, 0);
        rock->transform()->SetPosition(start);
        auto* sphere = rock->AddComponent<SphereCollider>();
        sphere->SetRadius(0.5f);
        if (how == How::Enabling) sphere->SetEnabled(false);
        for (int i = 0; i < 10; ++i) world.Step(World::kFixedStep);
        ASSERT_TRUE(journal.empty());

        switch (how) {
            case How::Position: rock->transform()->SetPosition({0.5f, 1, 0}); break;
            case How::ParentMoves: parent->transform()->Translate({20.5f, 0, 0}); break;
            case How::Enabling: sphere->SetEnabled(true); break;
            case How::Scale: rock->transform()->SetLocalScale({4, 4, 4}); break;
            case How::Radius: sphere->SetRadius(2); break;
            case How::Center: sphere->SetCenter({20.5f, 0, 0}); break;
            case How::Registry: {
                const FieldInfo* f = sphere->type()->FindField("radius");
                ASSERT_NE(f, nullptr);
                *static_cast<float*>(f->access(static_cast<void*>(sphere))) = 2;
                sphere->FieldsWritten();
                break;
            }
        }
        world.Step(World::kFixedStep);
        EXPECT_EQ(journal, (std::vector<std::string>{"Zone Enter Rock"}));
        journal.clear();
        for (int i = 0; i < 5; ++i) world.Step(World::kFixedStep);
        EXPECT_EQ(journal, std::vector<std::string>(5, "Zone Stay Rock"));
    }
}

// A collider removed from an object that stays no longer hears of the object's moves.
TEST_F(Triggers, AColliderRemovedFromItsObjectIsForgottenWhileTheObjectMovesOn) {
    Listen(Zone("Zone", {0, 1, 0}, {2, 2, 2}));
    GameObject* rock = world.CreateObject("Rock");
    rock->transform()->SetPosition({-20, 1, 0});
    auto* sphere = rock->AddComponent<SphereCollider>();
    for (int i = 0; i < 3; ++i) world.Step(World::kFixedStep);
    Destroy(sphere);
    world.Step(World::kFixedStep);
    rock->transform()->SetPosition({0, 1, 0});
    for (int i = 0; i < 3; ++i) world.Step(World::kFixedStep);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(world.GetSystem<PhysicsWorld>()->colliderCount(), 1u);
}

// Colliders wider than a float can measure (set in code: level data stops far short of it), or
// finite ones spread that far apart, once made the grid infinitely wide and its fitting never
// ended. The step ends, the huge sphere meets what it covers, and other contacts go on, both
// while the colliders move (the pair search) and once they stand still (the grid of still ones).
TEST_F(Triggers, CollidersTooWideForAFloatToMeasureStillMeetWhatTheyCover) {
    for (int layout = 0; layout < 2; ++layout) {
        SCOPED_TRACE(layout);
        world.ClearScene();
        journal.clear();
        GameObject* huge = world.CreateObject("Huge");
        auto* sphere = huge->AddComponent<SphereCollider>();
        sphere->SetTrigger(true);
        sphere->SetRadius(layout == 0 ? 3e38f : 1.0f);
        if (layout == 1) huge->transform()->SetPosition({-3e38f, 0, 0});
        Listen(huge);
        GameObject* far = Zone("Far", {3e38f, 0, 0}, {2, 2, 2});
        Listen(far);
        for (int k = 0; k < 30; ++k) {
            Zone("Zone" + std::to_string(k), {static_cast<float>(k), 0, 0}, {2, 2, 2});
            Walker("Walker" + std::to_string(k), {static_cast<float>(k), 0, 0});
        }
        for (int step = 0; step < 60; ++step) world.Step(World::kFixedStep);
        EXPECT_EQ(Count(Of("Huge"), "Huge Enter Walker3"), layout == 0 ? 1 : 0);
        EXPECT_EQ(Count(Of("Far"), "Far Enter Huge"), layout == 0 ? 1 : 0);
        EXPECT_GT(world.GetSystem<PhysicsWorld>()->contactCount(), 30u);
    }
}

// Objects whose trigger handlers heed only badge carriers, and that carry none, never make a
// contact with each other, however many lie on one spot, moving or still; with anyone else
// (a badge carrier, an object whose handlers heed everyone, one with no handlers) they do.
// Giving one of them a handler that heeds everyone makes its contacts with the rest begin.
TEST_F(Triggers, ObjectsThatHeedOnlyOthersMakeNoContactsAmongThemselves) {
    std::vector<GameObject*> pile;
    for (int k = 0; k < 300; ++k) {
        GameObject* go = Zone("P" + std::to_string(k), {0.001f * static_cast<float>(k), 0, 0}, {1, 1, 1});
        go->AddComponent<BadgeJournal>()->journal = &journal;
        pile.push_back(go);
    }
    auto* physics = world.GetSystem<PhysicsWorld>();
    for (int step = 0; step < 3; ++step) {
        for (GameObject* go : pile) go->transform()->Translate({0, 0, 0.01f});  // moving
        world.Step(World::kFixedStep);
    }
    for (int step = 0; step < 3; ++step) world.Step(World::kFixedStep);  // still
    EXPECT_EQ(physics->contactCount(), 0u);
    EXPECT_TRUE(journal.empty());

    GameObject* carrier = Walker("Carrier", {0, 0, 0});
    carrier->AddComponent<TriggerBadge>();
    Walker("Plain", {0, 0, 0});  // no handlers: its contacts are kept as before
    world.Step(World::kFixedStep);
    EXPECT_EQ(physics->contactCount(), 2 * pile.size());
    EXPECT_EQ(Count(Of("P7"), "P7 Enter Carrier"), 1);
    EXPECT_EQ(Count(Of("P7"), "P7 Enter Plain"), 1);

    Listen(pile[0]);  // now P0 heeds everyone, its pile too
    world.Step(World::kFixedStep);
    EXPECT_EQ(physics->contactCount(), 2 * pile.size() + pile.size() - 1);
    EXPECT_EQ(Count(Of("P0"), "P0 Enter P299"), 2);  // both its journals hear it
}

}  // namespace
}  // namespace trigger_test
