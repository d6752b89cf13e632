/*
 * Plays hand-written controllers through an Animator and checks its current state, its playhead
 * and the events that reach a probe component on the same object. The tests move time in two ways:
 * stepping the world runs whole frames, while calling Advance moves the one animator by a chosen
 * amount. Warnings are read with Diag::Take, which also empties the log, so tests that count them
 * depend on when it was last called. Later tests check the parser's error texts, controllers that
 * come from asset and level data, and the frames in which no transition is looked at.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

namespace {

// Receives the animation events of the tests.
class AnimEventProbe : public Component {
public:
    // An event's "call" text finds its method through these registered names, so they must match
    // the JSON of the controllers below.
    static void Describe(TypeBuilder<AnimEventProbe>& t) {
        t.Method("Release", &AnimEventProbe::Release);
        t.Method("Hit", &AnimEventProbe::Hit);
        t.Method("Hide", &AnimEventProbe::Hide);
        t.Method("Restart", &AnimEventProbe::Restart);
    }
    void Release() { ++releases; }
    // Receives the event's "arg"; keeping a list instead of a count shows both how often it fired
    // and with what.
    void Hit(int v) { hits.push_back(v); }
    // Runs in the middle of the animator's own pass over its events, which therefore has to cope
    // with its object going inactive.
    void Hide() { gameObject()->SetActive(false); }
    // Calls back into the animator while it is still advancing; the explicit time 0 makes it a
    // fresh start.
    void Restart() { GetComponent<Animator>()->Play("Swing", 0, 0); }
    int releases = 0;
    std::vector<int> hits;
};
// Lets level data create the probe by this type name, as the test with the "cat" object does.
STONEWOOD_COMPONENT(AnimEventProbe, "AnimEventProbe");

// A parse failure is reported with its error text but does not end the test, so the caller then
// goes on with a null controller.
std::shared_ptr<AnimatorController> Controller(const char* text) {
    std::string error;
    auto c = AnimatorController::Parse("Test", Json::parse(text), error);
    EXPECT_TRUE(c) << error;
    return c;
}

// There is no "default" key, so the first state, "Idle", is the starting one. Event times are in
// seconds, not fractions: the second event of "Attack" sits exactly on its 0.8 s length. "Hide"
// has neither a loop nor a next state.
const char* kCatapult = R"({
  "parameters": { "Stop": false, "Dance": false },
  "states": {
    "Idle":   { "length": 1, "loop": true },
    "Swing":  { "length": 1, "loop": true, "events": [ { "time": 0.5, "call": "Release" } ] },
    "Attack": { "length": 0.8, "next": "Idle",
                "events": [ { "time": 0.4, "call": "Hit", "arg": 25 }, { "time": 0.8, "call": "Release" } ],
                "transitions": [ { "to": "Idle", "when": { "Stop": true } } ] },
    "Dance":  { "length": 2, "loop": true },
    "Hide":   { "length": 1, "events": [ { "time": 0.1, "call": "Hide" }, { "time": 0.2, "call": "Release" } ] },
    "Again":  { "length": 1, "loop": true, "events": [ { "time": 0.3, "call": "Restart" } ] }
  },
  "anyState": [ { "to": "Dance", "when": { "Dance": true } } ]
})";

// The world must stay the first member: the initialisers below it use it in declaration order, and
// it is destroyed last.
struct AnimatorFixture : ::testing::Test {
    World world;
    GameObject* go = world.CreateObject("Catapult");
    AnimEventProbe* probe = go->AddComponent<AnimEventProbe>();
    Animator* anim = go->AddComponent<Animator>();
    void SetUp() override {
        // Drops lines left by earlier tests, so that the warning counts start from nothing.
        Diag::Take();
        anim->SetController(AssetRef<AnimatorController>(Controller(kCatapult)));
    }
    void StepSeconds(float s, float dt = 0.1f) {
        // Rounding keeps a quotient that falls just short of a whole number from losing a frame:
        // 0.3 s at 0.1 s is three steps.
        for (int i = 0, n = static_cast<int>(std::lround(s / dt)); i < n; ++i) world.Step(dt);
    }
};

TEST_F(AnimatorFixture, StartsInTheFirstStateWithInitialParameters) {
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FALSE(anim->GetBool("Stop"));
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0);
}

// The event lies at 0.5 s of a 1 s loop. At 0.4 s it is still ahead and at 0.6 s it has fired
// once. By 2.9 s the marks at 1.5 and 2.5 s are passed as well, which makes three. The single
// advance to 4.9 s adds those at 3.5 and 4.5 s.
TEST_F(AnimatorFixture, EventFiresOncePerPassOfALoopingState) {
    anim->Play("Swing", 0, 0);
    StepSeconds(0.4f);
    EXPECT_EQ(probe->releases, 0);
    StepSeconds(0.2f);
    EXPECT_EQ(probe->releases, 1);
    StepSeconds(0.3f);  // 0.9 s: still the first pass
    EXPECT_EQ(probe->releases, 1);
    StepSeconds(2.0f);  // passes two and three
    EXPECT_EQ(probe->releases, 3);
    // One long frame through two passes fires twice.
    anim->Advance(2.0f);
    EXPECT_EQ(probe->releases, 5);
}

TEST_F(AnimatorFixture, EventAtTheExactFrameTimeFiresOnce) {
    // Halves and quarters add up exactly in floating point, so the playhead really lands on the
    // event. The times are 0.5, 0.75, 1, 1.5 and 1.6 s. Counting an instant both on arrival and on
    // departure would give four releases instead of two.
    anim->Play("Swing", 0, 0);
    anim->Advance(0.5f);  // lands exactly on the event: fires on the way out of this instant
    anim->Advance(0.25f);
    anim->Advance(0.25f);  // ends the pass exactly
    anim->Advance(0.5f);   // and lands on it again in the next pass
    anim->Advance(0.1f);
    EXPECT_EQ(probe->releases, 2);
}

TEST_F(AnimatorFixture, EventDoesNotFireWhenTheStateIsLeftBeforeIt) {
    anim->Play("Attack", 0, 0);
    // At 0.3 s both events, at 0.4 and 0.8 s, are still ahead. The second that follows would be
    // long enough to fire both if leaving the state did not drop them.
    StepSeconds(0.3f);
    anim->SetBool("Stop", true);
    StepSeconds(1.0f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_TRUE(probe->hits.empty());
    EXPECT_EQ(probe->releases, 0);

    // Played away from before the event.
    anim->SetBool("Stop", false);
    // "Stop" has to be false again by now, or the state's own transition would leave "Attack" and
    // the Play call below would prove nothing.
    anim->Play("Attack", 0, 0);
    StepSeconds(0.2f);
    anim->Play("Idle");
    StepSeconds(1.0f);
    EXPECT_TRUE(probe->hits.empty());
}

TEST_F(AnimatorFixture, NonLoopingStateFiresItsEventsThenGoesToItsNext) {
    anim->Play("Attack", 0, 0);
    // After 0.5 s only the event at 0.4 s is due. The next 0.4 s overrun the 0.8 s length, which
    // must fire the closing event before "Idle" takes over.
    StepSeconds(0.5f);
    EXPECT_EQ(probe->hits, std::vector<int>{25});
    EXPECT_EQ(anim->currentStateName(), "Attack");
    // Five added steps of 0.1 s carry rounding error, hence the tolerance round 0.625.
    EXPECT_NEAR(anim->normalizedTime(), 0.5f / 0.8f, 1e-4);
    StepSeconds(0.4f);
    EXPECT_EQ(probe->releases, 1);  // the event at the very end
    EXPECT_EQ(anim->currentStateName(), "Idle");
    // "Idle" loops three times here; a rise in either count would mean that events of the finished
    // state were still running.
    StepSeconds(3.0f);
    EXPECT_EQ(probe->hits.size(), 1u);
    EXPECT_EQ(probe->releases, 1);
}

TEST_F(AnimatorFixture, StateWithoutNextStaysAtItsEnd) {
    // The third argument is a fraction of the length, here 0.5 of 1 s, so the events at 0.1 and
    // 0.2 s are already behind. Two more seconds overrun the end, and the playhead has to be held
    // at 1 instead of wrapping.
    anim->Play("Hide", 0, 0.5f);  // past its events
    StepSeconds(2.0f);
    EXPECT_EQ(anim->currentStateName(), "Hide");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 1);
    EXPECT_EQ(probe->releases, 0);
}

TEST_F(AnimatorFixture, PlaySwitchesAtOnceByNameOrHash) {
    anim->Play(Animator::StringToHash("Dance"));
    EXPECT_EQ(anim->currentStateName(), "Dance");
    EXPECT_EQ(anim->currentStateHash(), StringToHash("Dance"));
    anim->Play("Swing", 0, 0.25f);
    EXPECT_EQ(anim->currentStateName(), "Swing");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.25f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Swing"));
}

TEST_F(AnimatorFixture, PlayWithoutTimeKeepsAPlayingStateGoingAndWithTimeRestartsIt) {
    anim->Play("Swing", 0, 0);
    anim->Advance(0.3f);
    // Leaving out the time means "be in this state": it is already playing, so the playhead stays.
    // Giving a time, even 0, always moves it, and layer -1 is accepted for the state's layer.
    anim->Play("Swing");
    EXPECT_NEAR(anim->normalizedTime(), 0.3f, 1e-5);
    anim->Play("Swing", -1, 0);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0);
}

TEST_F(AnimatorFixture, UnknownStateOrLayerIsIgnoredWithAWarning) {
    anim->Play("Swing", 0, 0.5f);
    // Three different refusals: an unknown name, a hash that matches no state, and a known state
    // on a layer that does not exist. None may disturb "Swing" or its playhead.
    anim->Play("Fly");
    anim->Play(12345);
    anim->Play("Dance", 3, 0);
    EXPECT_EQ(anim->currentStateName(), "Swing");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.5f);
    auto lines = Diag::Take();
    // Has to stop the test on a mismatch, since the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("no state \"Fly\""), std::string::npos);
    EXPECT_NE(lines[1].find("12345"), std::string::npos);
    EXPECT_NE(lines[2].find("no layer 3"), std::string::npos);
}

TEST_F(AnimatorFixture, BoolsByNameOrHashDriveTransitions) {
    anim->SetBool(Animator::StringToHash("Dance"), true);
    EXPECT_TRUE(anim->GetBool("Dance"));
    world.Step(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Dance");
    world.Step(0.1f);  // an any-state transition does not restart its own target
    // "Dance" lasts 2 s, so 0.1 means 0.2 s played: both steps count. Restarting on the second
    // step would leave it at 0.05.
    EXPECT_NEAR(anim->normalizedTime(), 0.1f, 1e-4);
    // With a controller set, a name it does not declare is not stored, and repeating the mistake
    // adds no second warning.
    anim->SetBool("Nope", true);
    anim->SetBool("Nope", true);
    EXPECT_FALSE(anim->GetBool("Nope"));
    EXPECT_EQ(Diag::Take().size(), 1u);  // warned once
}

TEST_F(AnimatorFixture, EventThatDeactivatesTheObjectEndsThePass) {
    anim->Play("Hide", 0, 0);
    // One advance covers both events, at 0.1 and 0.2 s. The first deactivates the object, so the
    // second must be skipped although its time has also passed.
    anim->Advance(0.5f);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(probe->releases, 0);
}

TEST_F(AnimatorFixture, EventThatReplaysTheStateDoesNotRunTheOldPass) {
    anim->Play("Again", 0, 0);
    anim->Advance(0.5f);  // the event plays "Swing" at its start
    EXPECT_EQ(anim->currentStateName(), "Swing");
    // The 0.2 s left of the advance after the event at 0.3 s are dropped, neither given to "Swing"
    // nor written over its playhead by the interrupted pass.
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0);
}

TEST_F(AnimatorFixture, EventWithoutReceiverWarnsOnce) {
    Destroy(probe);
    world.Step(0.01f);
    // Clears whatever was logged so far, so that only the passes below are counted.
    Diag::Take();
    anim->Play("Swing", 0, 0);
    // Crosses the event at 0.5, 1.5 and 2.5 s: three undelivered calls, but a single warning.
    anim->Advance(3.0f);
    auto lines = Diag::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"Release\" has no receiver"), std::string::npos);
}

TEST(Animator, WithoutControllerKeepsBoolsAndWarnsOnPlay) {
    World world;
    auto* anim = world.CreateObject("A")->AddComponent<Animator>();
    Diag::Take();
    // Without a controller there is no parameter list to check against, so any name is kept, and
    // the name and its hash reach the same value.
    anim->SetBool("Show", true);
    EXPECT_TRUE(anim->GetBool("Show"));
    EXPECT_TRUE(anim->GetBool(StringToHash("Show")));
    anim->Play("Idle");
    EXPECT_EQ(anim->currentStateName(), "");
    EXPECT_EQ(Diag::Take().size(), 1u);
    world.Step(0.1f);  // nothing to advance, nothing breaks
}

TEST(AnimatorController, RejectsMistakesNamingThePlace) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({})", "states: expected at least one state"},
        {R"({"states": {"A": {"length": 0}}})", "states > A: length: expected seconds above 0"},
        {R"({"states": {"A": {"next": "B"}}})", "states > A: next: no state \"B\""},
        {R"({"states": {"A": {"transitions": [{"to": "A", "when": {"Run": true}}]}}})",
         "states > A: transitions[0]: when: no parameter \"Run\""},
        {R"({"states": {"A": {"length": 1, "events": [{"time": 1.5, "call": "X"}]}}})",
         "states > A: events[0]: time: expected seconds from 0 to the state's length (1)"},
        {R"({"states": {"A": {"events": [{"time": 0.5}]}}})", "states > A: events[0]: expected { \"time\": seconds, \"call\": \"Method\" }"},
        {R"({"states": {"A": {"lenght": 1}}})", "states > A: unknown key \"lenght\""},
        {R"({"states": {"A": {}}, "default": "B"})", "default: no state \"B\""},
        {R"({"parameters": {"Run": 1}, "states": {"A": {}}})", "parameters > Run: expected bool"},
        {R"({"states": {"A": {"transitions": [{"to": "A"}]}}})", "states > A: transitions[0]: a transition needs \"when\" or \"exitTime\""},
    };
    // The whole message is compared, including the path to the faulty entry, so changing a parser
    // text means changing the table. The JSON is printed on failure because the cases share one
    // loop.
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::Parse("X", Json::parse(c.json), error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
}

TEST(AnimatorController, LoadsFromTheAssetsFile) {
    AssetDb db;
    auto errors = db.Load(Json::parse(R"({"controllers": {"Char": {"states": {"Idle": {}, "Run": {"loop": true}}, "default": "Run"}}})"),
                          "assets.json");
    EXPECT_TRUE(errors.empty());
    auto c = db.Get<AnimatorController>("Char");
    ASSERT_TRUE(c);
    // "Run" comes second in the JSON, so this tells the "default" key apart from the fallback to
    // the first state.
    EXPECT_EQ(c->states[static_cast<size_t>(c->defaultState)].name, "Run");
    EXPECT_EQ(c->name, "Char");
}

}  // namespace

#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace animator_test {

namespace {

TEST(AnimatorInLevelData, ControllerFromAssetsDrivesEventsOnTheObject) {
    SceneFixture f(R"({"objects": [{"id": "cat", "components": [
                        {"type": "Animator", "controller": "Catapult"},
                        {"type": "AnimEventProbe"}]}]})",
                   1, {}, R"({"controllers": {"Catapult": {"states": {
                        "Idle": {"length": 1, "loop": true},
                        "Fire": {"length": 1.2, "next": "Idle", "events": [{"time": 0.6, "call": "Release"}]}}}}})");
    auto* anim = f.Get<Animator>("cat");
    ASSERT_TRUE(anim);
    f.Step();
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->Play("Fire");
    // Long enough to pass the event at 0.6 s and the end at 1.2 s, but too short for anything to
    // fire twice.
    f.StepSeconds(1.5f);
    EXPECT_EQ(f.Get<AnimEventProbe>("cat")->releases, 1);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

}  // namespace

}  // namespace animator_test

namespace {

// Transitions found not to hold are not looked at again until a parameter, the state or the
// controller changes: each of those must still be noticed after many quiet frames, and one with
// an exit time is always looked at.
TEST_F(AnimatorFixture, TransitionsAreTakenAfterQuietFramesOnEveryKindOfChange) {
    // Gives the animator quiet frames first, so that it has stopped looking at its transitions
    // when the parameter changes.
    StepSeconds(1);
    anim->SetBool("Dance", true);  // a parameter
    world.Step(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Dance");
    anim->SetBool("Dance", false);
    anim->Play("Attack");  // the state, with its own transition
    StepSeconds(0.3f);
    // "Attack" is only 0.3 s into its 0.8 s, so reaching "Idle" in the next step can only come
    // from this transition and not from its "next".
    anim->SetBool("Stop", true);
    world.Step(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    // "Stop" starts as true here, so the new first state must leave for "Run" without any SetBool
    // call.
    anim->SetController(AssetRef<AnimatorController>(Controller(R"({
      "parameters": { "Stop": true },
      "states": { "Idle": { "length": 1, "loop": true, "transitions": [ { "to": "Run", "when": { "Stop": true } } ] },
                  "Run": { "length": 1, "loop": true, "transitions": [ { "to": "Idle", "exitTime": 0.5 } ] } } })")));
    world.Step(0.1f);  // the controller
    EXPECT_EQ(anim->currentStateName(), "Run");
    // Keeps "Idle" from going straight back to "Run" once the exit time is reached. The first 0.3
    // s end before half of the 1 s state, the second 0.3 s after it.
    anim->SetBool("Stop", false);
    StepSeconds(0.3f);
    EXPECT_EQ(anim->currentStateName(), "Run");
    StepSeconds(0.3f);  // an exit time passes without any other change
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

}  // namespace

namespace {

// Quiet frames that only move the playhead add the frame times one at a time, to the bit, like
// any other frame; a controller put straight into the field (not through SetController) is
// still noticed at the next frame.
TEST_F(AnimatorFixture, QuietFramesAddUpFrameByFrameAndNoticeANewController) {
    anim->speed = 0.7f;
    float t = 0;
    for (int i = 0; i < 50; ++i) {
        world.Step(1.0f / 60);
        // Repeats the frame's arithmetic in the same order, because the comparison below is exact:
        // one multiplication by 50 could differ in the last bits. The sum stays near 0.58 s, short
        // of the loop's end at 1 s.
        t = t + (1.0f / 60) * 0.7f;
    }
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_EQ(anim->normalizedTime(), t / 1.0f);
    // The same place in the new controller's list of states, and its length.
    anim->controller = AssetRef<AnimatorController>(Controller(R"({
      "states": { "Wait": { "length": 2, "loop": true }, "Walk": { "length": 1, "loop": true } } })"));
    world.Step(1.0f / 60);
    t = t + (1.0f / 60) * 0.7f;
    EXPECT_EQ(anim->currentStateName(), "Wait");
    // The playhead keeps its seconds, not its fraction: about 0.595 s becomes roughly 0.3 of the
    // new 2 s length.
    EXPECT_EQ(anim->normalizedTime(), t / 2.0f);
}

}  // namespace
