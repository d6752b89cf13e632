// The way out of a finished match: a press on the end screen's button darkens the window first,
// clicks the button once the window is black, and holds the black until the next scene begins.
#include <gtest/gtest.h>

#include "app/viewer/SceneExit.h"
#include "engine/ui/Button.h"
#include "game/match/ScoreManager.h"
#include "tests/support/SceneFixture.h"

namespace scene_exit_test {

namespace {

// A finished match's button switches `clicked` off when it is pressed.
const char* kScene = R"({ "objects": [
  { "id": "match", "components": [ { "type": "ScoreManager", "sceneToLoad": "next" } ] },
  { "id": "clicked" },
  { "id": "next", "components": [ { "type": "Button", "placement": "Screen", "size": [100, 40],
      "onClick": [ { "call": "#clicked.SetActive", "arg": false } ] } ] } ] })";

}  // namespace

TEST(SceneExit, TheEndScreensButtonIsClickedOnceTheWindowIsDark) {
    SceneFixture f(kScene);
    f.Step();
    SceneExit exit;
    Button& next = *f.Get<Button>("next");
    EXPECT_FALSE(exit.Begin(f.world, next)) << "a press during the match goes through at once";
    f.Get<ScoreManager>("match")->won = true;
    ASSERT_TRUE(exit.Begin(f.world, next));
    float last = exit.Darkness();
    for (int frame = 1; frame < SceneExit::kFadeFrames; ++frame) {
        EXPECT_EQ(exit.Step(false), nullptr) << "clicked while still fading, frame " << frame;
        EXPECT_GT(exit.Darkness(), last);
        last = exit.Darkness();
        EXPECT_TRUE(exit.Begin(f.world, next)) << "a second press is taken by the fade";
    }
    Widget* way = exit.Step(false);
    ASSERT_EQ(way, &next);
    EXPECT_FLOAT_EQ(exit.Darkness(), 1);
    way->Click();
    EXPECT_FALSE(f.Obj("clicked")->activeSelf());
    // Black until the next scene begins, clicked no more.
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(exit.Step(false), nullptr);
    EXPECT_FLOAT_EQ(exit.Darkness(), 1);
    EXPECT_EQ(exit.Step(true), nullptr);
    EXPECT_FALSE(exit.Leaving());
    EXPECT_FLOAT_EQ(exit.Darkness(), 0);
}

TEST(SceneExit, NoSceneComingLiftsTheBlackInTheEnd) {
    SceneFixture f(kScene);
    f.Step();
    f.Get<ScoreManager>("match")->lost = true;
    SceneExit exit;
    ASSERT_TRUE(exit.Begin(f.world, *f.Get<Button>("next")));
    int frames = 0;
    while (exit.Leaving() && frames < 10000) exit.Step(false), ++frames;
    EXPECT_FALSE(exit.Leaving());
    EXPECT_LE(frames, SceneExit::kFadeFrames + SceneExit::kHoldFrames + 1);
}

}  // namespace scene_exit_test
