/*
 * Exercises a set of small, independent scene behaviours, each in a short JSON level stepped with
 * fixed frame times. SmallBehavioursTestCounter stands at the end of the level hooks and records
 * how often and when they fire. Shared builders supply the levels that several cases need: a
 * player with a backpack, a sign with characters and a camera, and an opponent profile. Components
 * start in the first step, so delays are counted from the end of that frame, and several tests
 * check the frame just before an event and the one that brings it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/BackPack.h"
#include "game/presentation/AutoDistruct.h"
#include "game/presentation/BridgeIndicatorManager.h"
#include "game/presentation/DelayedEvent.h"
#include "game/presentation/EscapePoint.h"
#include "game/presentation/FuckingFix.h"
#include "game/presentation/Move.h"
#include "game/presentation/OpponentProfile.h"
#include "game/presentation/PopUp3d.h"
#include "game/presentation/RandomStartMotionFrame.h"
#include "game/presentation/rotate.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace small_behaviours_test {

namespace {

// Counts the calls its hook makes.
class SmallBehavioursTestCounter : public Component {
public:
    int calls = 0;
    // One world time per call, in call order, so a test can check when a hook ran as well as how
    // often.
    std::vector<double> at;
    void Hit() {
        ++calls;
        at.push_back(world().time());
    }
    // Makes "Hit" callable from a level's hook lists; the name in the JSON strings has to match
    // this one.
    static void Describe(TypeBuilder<SmallBehavioursTestCounter>& t) {
        t.Method("Hit", &SmallBehavioursTestCounter::Hit);
    }
};
STONEWOOD_COMPONENT(SmallBehavioursTestCounter, "SmallBehavioursTestCounter");

// A single object without a trailing comma; the levels that splice it in add the comma themselves.
const char* const kCounter = R"({"id": "count", "components": [{"type": "SmallBehavioursTestCounter"}]})";

// Each schedule keeps its own due time: a later PerformEvent neither restarts nor replaces the
// ones already waiting.
TEST(DelayedEvent, StartAndEachPerformEventScheduleOneRunEach) {
    SceneFixture f(std::string(R"({"objects": [)") + kCounter + R"(,
      {"id": "delay", "components": [{"type": "DelayedEvent", "_executeOnStart": true, "_delay": 1,
        "_events": [{"call": "#count:SmallBehavioursTestCounter.Hit"}]}]}]})");
    auto* count = f.Get<SmallBehavioursTestCounter>("count");
    f.Step(1, 0.25f);  // start at 0.25: due at 1.25
    f.Get<DelayedEvent>("delay")->PerformEvent();  // due at 1.25 as well
    f.Step(1, 0.25f);
    f.Get<DelayedEvent>("delay")->PerformEvent();  // at 0.5: due at 1.5
    // World time is now 1.0, one frame before the first two are due.
    f.Step(2, 0.25f);
    EXPECT_EQ(count->calls, 0);
    f.Step(1, 0.25f);
    // The run scheduled at start and the one from the first call share the due time 1.25 and still
    // count as two.
    EXPECT_EQ(count->calls, 2);
    EXPECT_DOUBLE_EQ(count->at[0], 1.25);
    f.Step(1, 0.25f);
    EXPECT_EQ(count->calls, 3);
    // Two more seconds with no call: a finished run does not schedule another.
    f.Step(8, 0.25f);
    EXPECT_EQ(count->calls, 3);

    // Goes straight to the events, with no delay and no frame in between.
    f.Get<DelayedEvent>("delay")->ExecuteEvents();
    EXPECT_EQ(count->calls, 4);
}

TEST(DelayedEvent, WithoutExecuteOnStartWaitsForACall) {
    SceneFixture f(std::string(R"({"objects": [)") + kCounter + R"(,
      {"id": "delay", "components": [{"type": "DelayedEvent", "_delay": 0.5,
        "_events": [{"call": "#count:SmallBehavioursTestCounter.Hit"}]}]}]})");
    // Six times the delay, so a run started by mistake would have happened by now.
    f.StepSeconds(3, 0.25f);
    EXPECT_EQ(f.Get<SmallBehavioursTestCounter>("count")->calls, 0);
}

// The trigger is the object's own active flag, looked at frame by frame, and it works once.
// Whether the object is effectively inactive through its parent does not matter.
TEST(FuckingFix, FiresOnceWhenTheWatchedObjectsOwnFlagIsOff) {
    SceneFixture f(std::string(R"({"objects": [)") + kCounter + R"(,
      {"id": "fix", "components": [{"type": "FuckingFix", "fuckingObject": "#door",
        "onFuckingEventTriggered": [{"call": "#count:SmallBehavioursTestCounter.Hit"}]}]},
      {"id": "parent", "children": [{"id": "door"}]}]})");
    auto* count = f.Get<SmallBehavioursTestCounter>("count");
    f.Step(2);
    // A parent switched off leaves the door's own flag on: not yet.
    f.Obj("parent")->SetActive(false);
    f.Step(2);
    EXPECT_EQ(count->calls, 0);
    // The parent is still off, so only the door's own flag changes here, and the next frame reacts
    // to it.
    f.Obj("door")->SetActive(false);
    f.Step(1);
    EXPECT_EQ(count->calls, 1);
    f.Step(5);
    // Turning the door on for a frame and off again gives a second chance to fire, which must not
    // be taken.
    f.Obj("door")->SetActive(true);
    f.Step(1);
    f.Obj("door")->SetActive(false);
    f.Step(5);
    EXPECT_EQ(count->calls, 1);
}

// Places further objects after the player; the text passed in has to be a comma-separated list
// without a comma at either end.
std::string WithBackPack(const std::string& more) {
    return R"({"objects": [
      {"id": "player", "components": [{"type": "Animator", "controller": "Character"},
        {"type": "BackPack", "dontUpdateUi": true, "_animator": "#player:Animator"}]},
      )" + more + "]}";
}

TEST(BridgeIndicatorManager, SwapsTheHintsAtThirtyWoodAndNeverBack) {
    SceneFixture f(WithBackPack(R"(
      {"id": "bridgeHints", "components": [{"type": "BridgeIndicatorManager", "backPack": "#player:BackPack",
        "bridgeIndicator": "#bridge", "woodIndicator": "#wood"}]},
      {"id": "bridge", "active": false}, {"id": "wood"})"));
    auto* pack = f.Get<BackPack>("player");
    // One below the threshold; 30 itself already counts as enough.
    pack->woods = 29;
    f.Step(3);
    EXPECT_FALSE(f.Obj("bridge")->activeSelf());
    EXPECT_TRUE(f.Obj("wood")->activeSelf());
    pack->woods = 30;
    f.Step(1);
    EXPECT_TRUE(f.Obj("bridge")->activeSelf());
    EXPECT_FALSE(f.Obj("wood")->activeSelf());
    // Far below the threshold again, yet the swap stays, because the bridge hint must not
    // disappear once the wood has been used.
    pack->woods = 3;  // spent on the bridge
    f.Step(3);
    EXPECT_TRUE(f.Obj("bridge")->activeSelf());
    EXPECT_FALSE(f.Obj("wood")->activeSelf());
}

// A sign at the origin with a volume of radius 20, the camera behind it, and one character of
// each side far away.
struct SignScene {
    SceneFixture f;
    // The flag is pasted into the JSON as a bare true or false. The player has teamId 0 and the
    // enemy teamId 1, which is the only difference between them apart from their side of the sign.
    explicit SignScene(bool ignoreDistance = false)
        : f(std::string(R"({"objects": [
      {"id": "cam", "tag": "MainCamera", "position": [0, 5, -40], "components": [{"type": "Camera"}]},
      {"id": "sign", "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 20},
                                    {"type": "_3dPopUp", "ignoreDistance": )") +
            (ignoreDistance ? "true" : "false") + R"(}],
       "children": [{"id": "turn", "children": [{"id": "anim", "components": [{"type": "Animator", "controller": "PopUp"}]}]}]},
      {"id": "player", "position": [100, 0, 0],
       "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Collector", "teamId": 0}]},
      {"id": "enemy", "position": [-100, 0, 0],
       "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Collector", "teamId": 1}]}]})") {
        // One frame lets the components start, so each test begins with the sign in its "Hidden"
        // state.
        f.Step(1, 0.1f);
    }
    PopUp3d* Sign() { return f.Get<PopUp3d>("sign"); }
    std::string State() { return f.Get<Animator>("anim")->currentStateName(); }
    // Moves the object and then runs one frame, so that the volume has noticed the move before the
    // caller looks. Each call therefore also costs 0.1 s of world time, which matters to the timed
    // tests.
    void Put(const char* id, Vector3 p) {
        f.Obj(id)->transform()->SetPosition(p);
        f.Step(1, 0.1f);
    }
};

TEST(PopUp3d, APlayerSideCharacterShowsItAndAnyCharacterLeavingHidesIt) {
    SignScene s;
    EXPECT_EQ(s.State(), "Hidden");

    // 18 units is inside the volume of radius 20, so it is the team and not the distance that
    // keeps the sign hidden.
    s.Put("enemy", Vector3(-18, 0, 0));  // an opponent walks in: nothing
    EXPECT_FALSE(s.Sign()->shown());
    EXPECT_EQ(s.State(), "Hidden");

    // Inside the volume but farther than the 15 units at which the sign hides again; a closer spot
    // would mix the two rules.
    s.Put("player", Vector3(18, 0, 0));
    EXPECT_TRUE(s.Sign()->shown());
    EXPECT_EQ(s.State(), "Show");
    // While shown, the turning part faces the camera.
    const Vector3 toCamera = (s.f.Obj("cam")->transform()->position() - s.f.Obj("turn")->transform()->position()).normalized();
    EXPECT_NEAR(Vector3::Angle(s.f.Obj("turn")->transform()->forward(), toCamera), 0, 0.1);

    // The player is still inside at 18, so leaving is not filtered by team as entering is.
    s.Put("enemy", Vector3(-100, 0, 0));  // the opponent walks out: the sign hides
    EXPECT_FALSE(s.Sign()->shown());
    EXPECT_EQ(s.State(), "Hide");
}

TEST(PopUp3d, HidesWhenThePlayerComesWithinFifteenUnitsUnlessIgnoringDistance) {
    {
        SignScene s;
        s.Put("player", Vector3(18, 0, 0));
        // 15.5 and 14.5 lie on either side of the limit of 15, and both are well inside the
        // volume, so no exit is involved.
        s.Put("player", Vector3(15.5f, 0, 0));
        EXPECT_TRUE(s.Sign()->shown());
        s.Put("player", Vector3(14.5f, 0, 0));
        EXPECT_FALSE(s.Sign()->shown());
        EXPECT_EQ(s.State(), "Hide");
        // Half a second lets the "Hide" clip run out, so a second "Hide" could be told apart from
        // the first.
        s.f.Step(5, 0.1f);
        EXPECT_EQ(s.State(), "Hidden");
        // Leaving after a hide by distance does not play "Hide" again.
        s.Put("player", Vector3(100, 0, 0));
        EXPECT_EQ(s.State(), "Hidden");
    }
    {
        SignScene s(true);
        s.Put("player", Vector3(18, 0, 0));
        // Much nearer than 15 units, where the other sign would have hidden; here only leaving the
        // volume ends the show.
        s.Put("player", Vector3(2, 0, 0));
        // One second is enough for "Show" to pass into "Shown".
        s.f.Step(10, 0.1f);
        EXPECT_TRUE(s.Sign()->shown());
        EXPECT_EQ(s.State(), "Shown");
        s.Put("player", Vector3(100, 0, 0));
        EXPECT_FALSE(s.Sign()->shown());
        EXPECT_EQ(s.State(), "Hide");
    }
}

TEST(PopUp3d, DestroyObjectHidesForGoodAndRemovesTheSignAfterThreeSeconds) {
    SignScene s;
    s.Put("player", Vector3(18, 0, 0));
    // Called while the sign is up, so it has to hide at once, before any further frame.
    s.Sign()->DestroyObject();
    EXPECT_FALSE(s.Sign()->shown());
    s.Put("player", Vector3(100, 0, 0));
    s.Put("player", Vector3(18, 0, 0));  // the volume is off: no new show
    EXPECT_FALSE(s.Sign()->shown());
    // The two Put calls above took 0.2 s, so these 26 frames bring the total to 2.8 s.
    s.f.Step(26, 0.1f);  // 2.8 s after the call
    EXPECT_NE(s.f.Obj("sign"), nullptr);
    // Now 3.1 s after the call; the spare frame keeps rounding at exactly 3 s from deciding the
    // result.
    s.f.Step(3, 0.1f);
    EXPECT_EQ(s.f.Obj("sign"), nullptr);
}

TEST(Rotate, TurnsByItsSpeedsEveryFrameWhateverTheFrameTime) {
    // The speeds are degrees per frame, not per second: ten frames at 3 give 30 degrees for each
    // of these frame times.
    for (float dt : {0.1f, 1.0f / 60, 0.01f}) {
        SceneFixture f(R"({"objects": [{"id": "deco", "components": [{"type": "rotate"}]},
                                       {"id": "spin", "components": [{"type": "rotate", "XSpeed": 0, "ZSpeed": 0, "YSpeed": 3}]},
                                       {"id": "reference"}]})");
        f.Step(10, dt);
        EXPECT_NEAR(f.Obj("spin")->transform()->eulerAngles().y, 30, 1e-3) << dt;
        Transform* ref = f.Obj("reference")->transform();
        // Repeats the default turn of 2 degrees on each axis step by step. Turns about several
        // axes do not simply add up per axis, so comparing with a single turn of 20 degrees each
        // would be wrong.
        for (int k = 0; k < 10; ++k) ref->Rotate(Vector3(2, 2, 2));
        EXPECT_NEAR(Quaternion::Angle(f.Obj("deco")->transform()->rotation(), ref->rotation()), 0, 1e-2) << dt;
    }
}

TEST(Move, EachKeyPressShiftsTheGoalAndTheObjectGlidesThere) {
    SceneFixture f(R"({"objects": [{"id": "cart", "position": [0, 1, 2], "components": [{"type": "Move"}]}]})");
    f.Step(1, 0.1f);
    Input::PressKey("D");
    f.Step(1, 0.1f);  // goal x = -1; 0.15 of the way covered
    EXPECT_NEAR(f.Obj("cart")->transform()->position().x, -0.15f, 1e-5);
    // At 0.15 a frame the remaining 0.85 needs six frames, so ten are plenty, and the object must
    // then rest on the goal instead of passing it.
    f.Step(10, 0.1f);
    EXPECT_NEAR(f.Obj("cart")->transform()->position().x, -1, 1e-5);
    Input::PressKey("A");
    f.Step(1, 0.1f);
    // Pressed while the object is still on its way to 0. The shift applies to the goal, not to the
    // current position, so the two presses add up from -1 to 1. The lower-case letter has to count
    // as the same key.
    Input::PressKey("a");
    f.Step(20, 0.1f);
    EXPECT_NEAR(f.Obj("cart")->transform()->position().x, 1, 1e-5);
    EXPECT_NEAR(f.Obj("cart")->transform()->position().y, 1, 1e-5);
    EXPECT_NEAR(f.Obj("cart")->transform()->position().z, 2, 1e-5);
}

// Six identical flags are started together, so differing clip positions can only come from the
// random start.
TEST(RandomStartMotionFrame, StartsTheNamedStateAtARandomMoment) {
    std::string objects;
    for (int i = 0; i < 6; ++i)
        objects += std::string(i ? "," : "") + R"({"id": "flag)" + std::to_string(i) +
                   R"(", "components": [{"type": "Animator", "controller": "PopUp"},
                      {"type": "RandomStartMotionFrame", "_startMotionName": "Shown"}]})";
    SceneFixture f(R"({"objects": [)" + objects + "]}");
    // A frame of one millisecond hardly advances the clip, so the time read afterwards is close to
    // the drawn one; the upper bound of 1.001 leaves room for that small advance.
    f.Step(1, 0.001f);
    std::set<int> moments;
    for (int i = 0; i < 6; ++i) {
        auto* a = f.Get<Animator>("flag" + std::to_string(i));
        EXPECT_EQ(a->currentStateName(), "Shown");
        EXPECT_GE(a->normalizedTime(), 0);
        EXPECT_LE(a->normalizedTime(), 1.001f);
        // Rounded down to hundredths of the clip. Two flags may fall into the same one by chance,
        // so the check below asks for more than three different values and not for six.
        moments.insert(static_cast<int>(a->normalizedTime() * 100));
    }
    EXPECT_GT(moments.size(), 3u);
}

TEST(AutoDistruct, RemovesItsObjectAfterTheDelay) {
    SceneFixture f(R"({"objects": [{"id": "puff", "components": [{"type": "AutoDistruct", "delayedDistroy": 1}]}]})");
    // World time is 1.0 here, 0.75 s after the start, and the next frame reaches the due time.
    f.Step(4, 0.25f);  // started at 0.25: due at 1.25
    EXPECT_NE(f.Obj("puff"), nullptr);
    f.Step(1, 0.25f);
    EXPECT_EQ(f.Obj("puff"), nullptr);
}

const char* const kFlags = R"({"pictures": {"FlagA": {"color": "#FF0000"}, "FlagB": {"color": "#00FF00"},
                                           "FlagC": {"color": "#0000FF"}}})";

// Both arguments are JSON arrays given as text, so a test can pass lists of any length, including
// empty ones.
std::string Profile(const std::string& names, const std::string& flags) {
    return R"({"objects": [{"id": "profile",
      "components": [{"type": "OpponentProfile", "_flagImage": "#profile.flag:Image", "_nameText": "#profile.name:Text",
                      "_names": )" + names + R"(, "_flags": )" + flags + R"(}],
      "children": [{"id": "profile.flag", "components": [{"type": "Image"}]},
                   {"id": "profile.name", "components": [{"type": "Text"}]}]}]})";
}

// The draw leaves out the last entry of a list with several, so with three entries only the first
// two can appear, for names and flags alike.
TEST(OpponentProfile, TheLastNameAndFlagAreNeverDrawn) {
    std::set<std::string> names, flags;
    // One draw per seed would prove little. Over 40 seeds both allowed entries turn up, and the
    // exact set comparison then shows that the third never did.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SceneFixture f(Profile(R"(["A", "B", "C"])", R"(["FlagA", "FlagB", "FlagC"])"), seed, {}, kFlags);
        f.Step(1);
        names.insert(f.Get<Text>("profile.name")->text);
        // Has to stop the test on failure, because the next line reads the picture's name.
        ASSERT_TRUE(f.Get<Image>("profile.flag")->picture);
        flags.insert(f.Get<Image>("profile.flag")->picture->name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(flags, (std::set<std::string>{"FlagA", "FlagB"}));
}

// Leaving out the last entry would leave nothing to draw from a list of one, so that entry is
// shown after all.
TEST(OpponentProfile, ASingleEntryIsAlwaysShownAndEmptyListsChangeNothing) {
    {
        SceneFixture f(Profile(R"(["Solo"])", R"(["FlagC"])"), 3, {}, kFlags);
        f.Step(1);
        EXPECT_EQ(f.Get<Text>("profile.name")->text, "Solo");
        EXPECT_EQ(f.Get<Image>("profile.flag")->picture->name, "FlagC");
    }
    {
        SceneFixture f(Profile("[]", "[]"), 3, {}, kFlags);
        // Set before the first step, in which the component starts, so an overwrite by an empty
        // draw would be seen.
        f.Get<Text>("profile.name")->text = "unchanged";
        f.Step(1);
        EXPECT_EQ(f.Get<Text>("profile.name")->text, "unchanged");
        EXPECT_FALSE(f.Get<Image>("profile.flag")->picture);
    }
}

// The point is drawn on x and z separately, up to 3 units either way: x from 10 - 3 = 7 to 13, z
// from -4 - 3 = -7 to -1. The height is the object's own.
TEST(EscapePoint, PointsLieInTheSquareAtTheObjectsHeight) {
    SceneFixture f(R"({"objects": [{"id": "exit", "position": [10, 2, -4], "components": [{"type": "EscapePoint", "raidus": 3}]}]})");
    auto* exit = f.Get<EscapePoint>("exit");
    float minX = 100, maxX = -100;
    for (int i = 0; i < 200; ++i) {
        const Vector3 p = exit->Escapepoint();
        EXPECT_FLOAT_EQ(p.y, 2);
        EXPECT_GE(p.x, 7);
        EXPECT_LE(p.x, 13);
        EXPECT_GE(p.z, -7);
        EXPECT_LE(p.z, -1);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // Bounds alone would also hold for a fixed point. Over 200 draws the smallest and largest x
    // have to come within one unit of the edges at 7 and 13.
    EXPECT_LT(minX, 8);
    EXPECT_GT(maxX, 12);
    EXPECT_FLOAT_EQ(exit->Guide().radius, 3);
}

// Each component is loaded alone on an object with no fields set, and the error has to name both
// the component and the field. Other errors may come with it, so the list is searched and its size
// is not checked.
TEST(SmallBehaviours, RequiredReferencesAreNamedAtLoad) {
    struct Case {
        const char* component;
        const char* field;
    };
    for (const Case c : {Case{"FuckingFix", "fuckingObject"}, Case{"BridgeIndicatorManager", "backPack"},
                         Case{"OpponentProfile", "_flagImage"}, Case{"CameraZoomOut", "zoomedOutCamera"}}) {
        auto errors = LoadErrors(std::string(R"({"objects": [{"id": "x", "components": [{"type": ")") + c.component +
                                 R"("}]}]})");
        bool named = false;
        for (auto& e : errors) named = named || e.find(std::string(c.component) + " > " + c.field) != std::string::npos;
        EXPECT_TRUE(named) << c.component;
    }
}

}  // namespace

}  // namespace small_behaviours_test
