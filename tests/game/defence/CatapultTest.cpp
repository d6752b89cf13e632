/*
 * Runs a catapult through small scenes to check how it lists buildings, picks and keeps a target,
 * turns, fires and comes back after being destroyed. A test builds the scene from JSON, usually
 * adds buildings in code, steps frames, then reads the target, the probe's hook counts and the
 * fireballs in the world. A shot has two halves that are checked separately: the catapult enters
 * its "Fire" state and calls onFiring, and the fireball appears when Fire is called at the release
 * moment. A pushed target holds at once but is judged again on the next frame, so it matters on
 * which side of a Step an assertion stands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/construction/Building.h"
#include "game/defence/Catapult.h"
#include "game/defence/CatapultFireEvent.h"
#include "game/presentation/CurveMovement.h"
#include "game/presentation/CurveVisualizer.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace catapult_test {

// Counts the catapult's hooks.
class CatapultTestProbe : public Component {
public:
    int firings = 0, deaths = 0, resets = 0;
    void Firing() { ++firings; }
    void Died() { ++deaths; }
    void Reset() { ++resets; }
    // The scene's hooks name these methods as text, such as "#probe:CatapultTestProbe.Firing", so
    // the strings here and in CatapultScene must stay the same.
    static void Describe(TypeBuilder<CatapultTestProbe>& t) {
        t.Method("Firing", &CatapultTestProbe::Firing);
        t.Method("Died", &CatapultTestProbe::Died);
        t.Method("Reset", &CatapultTestProbe::Reset);
    }
};
STONEWOOD_COMPONENT(CatapultTestProbe, "CatapultTestProbe");

namespace {

// "CtReleasing" calls Fire at the release moment of its "Fire" state; "CtSilent" has no event.
const char* kAssets = R"({"controllers": {
  "CtReleasing": {"states": {"Idle": {"length": 1, "loop": true},
                             "Fire": {"length": 1.2, "next": "Idle", "events": [{"time": 0.6, "call": "Fire"}]}},
                  "default": "Idle"},
  "CtSilent": {"states": {"Idle": {"length": 1, "loop": true}, "Fire": {"length": 1.2, "next": "Idle"}},
               "default": "Idle"}}})";

// The CurveVisualizer sits on the root while the moving part is the child "ball", so a fireball's
// root can be compared with the muzzle even after launch. The very low speed keeps flights going
// while tests count fireballs seconds later.
const std::map<std::string, std::string> kTemplates = {
    {"templates/ctBall", R"({"id": "root", "name": "CtFireball",
        "components": [{"type": "CurveVisualizer", "curveMovement": "#ball:CurveMovement"}],
        "children": [{"id": "s"}, {"id": "c", "position": [0, 5, 0]}, {"id": "e", "position": [0, 0, 5]},
                     {"id": "ball", "components": [{"type": "CurveMovement", "startPoint": "#s",
                      "curveControlPoint": "#c", "endPoint": "#e", "_movementSpeed": 0.01}]}]})"}};

template <class F>
F& FieldOf(Component* c, const std::string& name) {
    for (const FieldInfo* f : c->type()->AllFields())
        if (f->name == name) return *static_cast<F*>(f->access(static_cast<void*>(c)));
    throw std::runtime_error("no field " + name);
}

// Splices side, ownership and animator controller into the JSON. The controller decides whether a
// shot releases by itself: "CtReleasing" carries the event, while with "CtSilent" a test must call
// Fire itself.
std::string CatapultScene(int team, bool active, const std::string& controller) {
    return R"({"objects": [
      {"id": "probe", "components": [{"type": "CatapultTestProbe"}]},
      {"id": "cat", "components": [
        {"type": "Catapult", "active": )" + std::string(active ? "true" : "false") + R"(, "teamId": )" +
           std::to_string(team) + R"(,
         "healthBar": "#cat.bar:HealthBar", "countDownTimer": "#cat.count:Text", "counterObj": "#cat.count",
         "_fireballPrefab": "templates/ctBall", "_firingTransform": "#cat.muzzle",
         "_catapultAnimator": "#cat.model:Animator", "_lookSpeed": 4,
         "onFiring": [{"call": "#probe:CatapultTestProbe.Firing"}],
         "onDeath": [{"call": "#probe:CatapultTestProbe.Died"}],
         "onBeingReset": [{"call": "#probe:CatapultTestProbe.Reset"}]}],
       "children": [
         {"id": "cat.model", "components": [{"type": "Animator", "controller": ")" + controller + R"("},
                                            {"type": "CatapultFireEvent", "catapult": "#cat:Catapult"}]},
         {"id": "cat.muzzle", "position": [0, 2, 0]},
         {"id": "cat.bar", "components": [{"type": "Slider", "maxValue": 100, "value": 100},
                                          {"type": "HealthBar", "healthSlider": "#cat.bar:Slider"}]},
         {"id": "cat.count", "components": [{"type": "Text"}]}]}]})";
}

// A catapult at the origin and buildings made in code before the first frame, so the catapult
// lists them when it starts.
struct CatapultScene_ {
    SceneFixture f;
    CatapultScene_(int team, bool active, const std::string& controller = "CtSilent")
        : f(CatapultScene(team, active, controller), 1, kTemplates, kAssets) {}

    // Gives the building two stages and sets only the first from `built`. The second keeps its
    // defaults, so a test can move currentUpgrade to 1 to get a building with an unfinished later
    // stage.
    Building* Add(int team, bool built, const Vector3& at) {
        GameObject* go = f.world.CreateObject("Building");
        go->transform()->SetPosition(at);
        Building* b = go->AddComponent<Building>();
        b->teamId = team;
        PurchaseAble first;
        first.done = built;
        b->upgrades = {first, PurchaseAble{}};
        return b;
    }
    // Writes the stage fields directly and leaves the object in the world, so the building stays
    // in the catapult's list and can still be chosen as an unfinished one.
    static void Destroyed(Building* b) {
        for (auto& u : b->upgrades) u.done = false;
        b->currentUpgrade = 0;
    }
    Catapult* cat() { return f.Get<Catapult>("cat"); }
    CatapultTestProbe* probe() { return f.Get<CatapultTestProbe>("probe"); }
    std::vector<CurveVisualizer*> Fireballs() { return f.world.FindObjectsOfType<CurveVisualizer>(); }
};

// Unwraps the references so that EXPECT_EQ compares both which buildings are listed and their
// order.
std::vector<Building*> Raw(const std::vector<Ref<Building>>& list) {
    std::vector<Building*> v;
    for (auto& r : list) v.push_back(r.get());
    return v;
}

// The sides are created interleaved, a, c, b, d, so the expected lists also pin creation order
// within each side. Side 2 lands in the same list as side 1.
TEST(CatapultLists, TakenAtStartBySideDiscardingWhatTheLevelListed) {
    CatapultScene_ s(0, false);
    Building* a = s.Add(0, true, {0, 0, 10});
    Building* c = s.Add(1, true, {0, 0, -10});
    Building* b = s.Add(0, false, {5, 0, 10});
    Building* d = s.Add(2, false, {5, 0, -10});
    // Puts a side 1 building in the wrong list before the first frame; it must be gone from there
    // once the catapult has started.
    s.cat()->team1Buildings.push_back(c);
    s.f.Step();
    EXPECT_EQ(Raw(s.cat()->team1Buildings), (std::vector<Building*>{a, b}));
    EXPECT_EQ(Raw(s.cat()->team2Buildings), (std::vector<Building*>{c, d}));
}

// Whichever building is pushed on it, a catapult only ever aims at the other side's buildings.
TEST(CatapultTargeting, ABuyersCatapultOnlyEverAimsAtTheOtherSidesBuildings) {
    for (int team : {0, 1}) {
        CatapultScene_ s(team, true);
        Building* own = s.Add(team, true, {0, 0, 10});
        // The unfinished building comes first in the list on purpose: a choice by order alone
        // would take it instead of `second`.
        Building* first = s.Add(1 - team, false, {0, 0, -10});
        Building* second = s.Add(1 - team, true, {6, 0, -10});
        Building* third = s.Add(1 - team, true, {-6, 0, -10});
        const std::vector<Building*> theirs = {first, second, third};
        auto theirsHas = [&](Building* b) { return std::find(theirs.begin(), theirs.end(), b) != theirs.end(); };

        s.f.Step();
        EXPECT_EQ(s.cat()->target(), second) << "the first completed one in list order, team " << team;
        s.cat()->SetTarget(own);
        EXPECT_EQ(s.cat()->target(), own) << "switched at once";
        s.f.Step();
        EXPECT_EQ(s.cat()->target(), second) << "an own building fails the keep test";
        // `third` is not what a fresh selection would return, so finding it still aimed at after a
        // frame shows that a valid target is kept rather than chosen anew.
        s.cat()->SetTarget(third);
        s.f.Step();
        EXPECT_EQ(s.cat()->target(), third) << "a completed enemy building is kept";

        CatapultScene_::Destroyed(third);
        s.f.Step();
        EXPECT_EQ(s.cat()->target(), second) << "a destroyed target gives way to the first completed one";
        // Now all three enemy buildings are unfinished, so the fallback applies. The loop checks
        // on each frame that it stays on the other side's buildings.
        CatapultScene_::Destroyed(second);
        for (int k = 0; k < 30; ++k) {
            s.f.Step();
            ASSERT_TRUE(theirsHas(s.cat()->target())) << "team " << team << " frame " << k;
        }
        // Nothing completed: the last unfinished building in list order.
        EXPECT_EQ(s.cat()->target(), third);
    }
}

// A target of its new owner's side (aimed at while the other side owned it, or pushed on it
// before the purchase) is dropped when re-selection finds nothing to replace it: no shot, no
// fireball, whether the other side has nothing built or nothing at all.
TEST(CatapultTargeting, NeverFiresAtItsOwnSideEvenWithNothingElseToAimAt) {
    for (bool enemyBuilding : {false, true}) {
        SCOPED_TRACE(enemyBuilding);
        CatapultScene_ s(1, false, "CtReleasing");
        Building* own = s.Add(1, true, {0, 0, 10});
        if (enemyBuilding) s.Add(0, false, {0, 0, -10});
        // Lets the catapult start and take its lists while unowned, before the target is pushed
        // and ownership changes.
        s.f.Step();
        s.cat()->SetTarget(own);  // a spending step while the catapult stood unowned
        s.cat()->active = true;   // bought by side 1
        for (int k = 0; k < 200; ++k) s.f.Step();
        // Compared with `own` rather than with one fixed target, because the run with an enemy
        // site may end up aiming at that site. No shot may start in either run.
        EXPECT_NE(s.cat()->target(), own);
        EXPECT_EQ(s.probe()->firings, 0);
        EXPECT_TRUE(s.Fireballs().empty());
        // No frame passes between these two calls, so the keep test cannot drop the target first:
        // Fire itself has to refuse a building of its own side.
        s.cat()->SetTarget(own);
        s.cat()->Fire();  // a release under way when the target changed
        EXPECT_TRUE(s.Fireballs().empty());
    }
}

TEST(CatapultTargeting, ALaterUnfinishedStageFailsTheKeepTest) {
    CatapultScene_ s(0, true);
    Building* upgrading = s.Add(1, true, {0, 0, -10});
    Building* standing = s.Add(1, true, {6, 0, -10});
    s.f.Step();
    ASSERT_EQ(s.cat()->target(), upgrading);
    // The first stage is still done, so this fails only if the current stage is the one looked at.
    // `upgrading` also stays first in the list, which shows that selection applies the same test.
    upgrading->currentUpgrade = 1;  // its second stage is under construction
    s.f.Step();
    EXPECT_EQ(s.cat()->target(), standing);
}

TEST(CatapultTargeting, TurnsTowardTheTargetIncludingHeight) {
    CatapultScene_ s(0, true);
    // The target is 4 up and 10 across, a rise of about 22 degrees. A turn that ignored height
    // would stay that far off and miss the 1 degree limit below.
    Building* b = s.Add(1, true, {10, 4, 0});
    Transform* t = s.f.Obj("cat")->transform();
    const Vector3 to = b->transform()->position() - t->position();
    s.f.Step();
    const float early = Vector3::Angle(t->forward(), to);
    EXPECT_GT(early, 1.0f) << "a slerp by look speed times frame time, not a snap";
    s.f.StepSeconds(3);
    EXPECT_LT(Vector3::Angle(t->forward(), to), 1.0f);
    EXPECT_LT(Vector3::Angle(t->forward(), to), early);
}

TEST(CatapultFiring, EveryThreeSecondsTheFireStateButNoFireballWithoutTheAnimationEvent) {
    CatapultScene_ s(0, true, "CtSilent");
    s.Add(1, true, {0, 0, -10});
    s.f.Step();
    EXPECT_EQ(s.probe()->firings, 1) << "the first shot starts at once";
    EXPECT_EQ(s.f.Get<Animator>("cat.model")->currentStateName(), "Fire");
    s.f.StepSeconds(7);
    // Shots start at 0, 3 and 6 seconds, which makes three within the 7 seconds.
    EXPECT_EQ(s.probe()->firings, 3);
    EXPECT_TRUE(s.Fireballs().empty());
    s.f.Get<CatapultFireEvent>("cat.model")->Fire();
    EXPECT_EQ(s.Fireballs().size(), 1u);
}

TEST(CatapultFiring, TheReleaseEventLaunchesAFireballOntoTheTarget) {
    CatapultScene_ s(0, true, "CtReleasing");
    // Level with the catapult, so the turn is about the vertical axis and leaves the muzzle,
    // straight above the pivot, in place for the exact comparison below.
    Building* b = s.Add(1, true, {3, 0, -12});
    s.f.Step();
    EXPECT_TRUE(s.Fireballs().empty()) << "not before the release moment";
    s.f.StepSeconds(1);
    auto balls = s.Fireballs();
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->transform()->position(), s.f.Obj("cat.muzzle")->transform()->position());
    CurveMovement* flight = balls[0]->curveMovement.get();
    ASSERT_TRUE(flight);
    EXPECT_EQ(flight->endPoint->position(), b->transform()->position());
    s.f.StepSeconds(3);  // the next shot starts 3 s after the first and releases 0.6 s later
    EXPECT_EQ(s.Fireballs().size(), 2u);
}

TEST(CatapultFiring, AFireballKeepsTheEndTakenAtLaunch) {
    CatapultScene_ s(0, true, "CtSilent");
    Building* first = s.Add(1, true, {3, 0, -12});
    Building* second = s.Add(1, true, {-8, 0, -12});
    s.f.Step();
    // Launched by hand at `first`, the earlier completed building in the list. The silent
    // controller adds no second fireball that could confuse the count.
    s.cat()->Fire();
    s.cat()->SetTarget(second);
    s.f.Step();
    ASSERT_EQ(s.Fireballs().size(), 1u);
    EXPECT_EQ(s.Fireballs()[0]->curveMovement->endPoint->position(), first->transform()->position());
}

TEST(CatapultFiring, AnUnownedCatapultNeitherAimsNorFires) {
    CatapultScene_ s(0, false, "CtReleasing");
    // A completed enemy building is present, so being unowned is what holds the catapult back.
    // Four seconds would be enough for a first shot to release and a second to start.
    s.Add(1, true, {0, 0, -10});
    s.f.StepSeconds(4);
    EXPECT_EQ(s.cat()->target(), nullptr);
    EXPECT_EQ(s.probe()->firings, 0);
    EXPECT_TRUE(s.Fireballs().empty());
    s.cat()->Fire();
    EXPECT_TRUE(s.Fireballs().empty()) << "no target, no fireball";
}

TEST(CatapultRestore, DestroyedItCountsDownAndIsRestoredUnowned) {
    CatapultScene_ s(1, true);
    s.Add(0, true, {0, 0, 10});
    s.f.Step();
    EXPECT_EQ(s.probe()->resets, 1) << "a fresh catapult restores itself on its first frame";
    s.cat()->TakeDamage(30);
    EXPECT_EQ(s.cat()->health, 70);
    EXPECT_FLOAT_EQ(s.f.Get<Slider>("cat.bar")->value(), 70);
    // 70 minus 80 would be -10; health stops at 0.
    s.cat()->TakeDamage(80);
    EXPECT_EQ(s.cat()->health, 0);
    EXPECT_FALSE(s.cat()->active);
    EXPECT_EQ(s.probe()->deaths, 1);
    const int firings = s.probe()->firings;
    std::vector<std::string> shown;
    // The frame on which the restore happens is left out, so the last text recorded belongs to the
    // countdown itself. The 600 frame limit ends the loop if no restore comes, and the assertion
    // after it then fails.
    for (int frame = 0; frame < 600 && s.probe()->resets < 2; ++frame) {
        s.f.Step();
        if (s.probe()->resets < 2) shown.push_back(s.f.Get<Text>("cat.count")->text);
    }
    ASSERT_EQ(s.probe()->resets, 2);
    EXPECT_EQ(shown.front(), "7");
    EXPECT_EQ(shown.back(), "0");
    EXPECT_EQ(s.cat()->health, 100);
    EXPECT_FALSE(s.cat()->active);
    // The completed enemy building still stands during the countdown, so a catapult that kept
    // working would have had a target.
    EXPECT_EQ(s.probe()->firings, firings) << "no shots while down";
    EXPECT_FALSE(s.f.Obj("cat.count")->activeSelf());
}

TEST(CatapultLevelData, TheCatapultsReferencesAreRequired) {
    auto errors = LoadErrors(R"({"objects": [{"id": "c", "components": [{"type": "Catapult"}, {"type": "CatapultFireEvent"}]}]})");
    std::string all;
    for (auto& e : errors) all += e + "\n";
    // The "> " before and the colon after each name force a whole-name match, so an error about
    // "_catapultAnimator" cannot pass for one about "catapult", the field of CatapultFireEvent.
    for (const char* field : {"healthBar", "countDownTimer", "counterObj", "_fireballPrefab", "_firingTransform",
                              "_catapultAnimator", "catapult"})
        EXPECT_NE(all.find(std::string("> ") + field + ": missing required reference"), std::string::npos) << all;
}

}  // namespace

}  // namespace catapult_test
