#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/ui/Slider.h"
#include "game/characters/HealthBar.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace health_bar_test {

namespace {

constexpr float kDt = 1.0f / 64;  // exact in binary, so 3 s is exactly 192 frames

const char* kScene = R"({"objects": [
    {"id": "cam", "tag": "MainCamera", "position": [0, 3, 4], "components": [{"type": "Camera"}]},
    {"id": "bar", "components": [
        {"type": "Animator"}, {"type": "Slider"},
        {"type": "HealthBar", "healthSlider": "#bar:Slider", "healthSliderAnimator": "#bar:Animator"}]}
]})";

bool Shown(SceneFixture& f) { return f.Get<Animator>("bar")->GetBool("Show"); }

TEST(HealthBar, StartsHiddenAndShowsForThreeSecondsAfterTheLastCall) {
    SceneFixture f(kScene);
    f.Step(3, kDt);
    EXPECT_FALSE(Shown(f));

    auto* bar = f.Get<HealthBar>("bar");
    // Called every frame for 2 seconds: shown throughout.
    for (int i = 0; i < 128; ++i) {
        bar->ShowSlider();
        f.Step(1, kDt);
        ASSERT_TRUE(Shown(f)) << "frame " << i;
    }
    // Shown for 3 seconds from the last call (the frame after it included), hidden after that.
    for (int i = 0; i < 191; ++i) {
        f.Step(1, kDt);
        ASSERT_TRUE(Shown(f)) << "frame " << i << " after the last call";
    }
    f.Step(1, kDt);
    EXPECT_FALSE(Shown(f));
}

TEST(HealthBar, NewCallRestartsTheThreeSeconds) {
    SceneFixture f(kScene);
    f.Step(1, kDt);
    auto* bar = f.Get<HealthBar>("bar");
    bar->ShowSlider();
    f.Step(128, kDt);  // 2 s
    bar->ShowSlider();
    f.Step(191, kDt);
    EXPECT_TRUE(Shown(f));
    f.Step(2, kDt);
    EXPECT_FALSE(Shown(f));
}

TEST(HealthBar, FacesTheMainCameraWithUpKept) {
    SceneFixture f(kScene);
    f.Step(1, kDt);
    Transform* t = f.Obj("bar")->transform();
    Vector3 fwd = t->forward();
    EXPECT_NEAR(fwd.x, 0, 1e-5f);
    EXPECT_NEAR(fwd.y, 0.6f, 1e-5f);
    EXPECT_NEAR(fwd.z, 0.8f, 1e-5f);
    EXPECT_NEAR(t->right().y, 0, 1e-5f);  // no roll

    // The camera moves: the bar follows it on the next frame.
    f.Obj("cam")->transform()->SetPosition({-5, 0, 0});
    f.Step(1, kDt);
    fwd = t->forward();
    EXPECT_NEAR(fwd.x, -1, 1e-5f);
    EXPECT_NEAR(fwd.z, 0, 1e-5f);
}

TEST(HealthBar, SliderKeepsHealthWithinItsRange) {
    SceneFixture f(R"({"objects": [{"id": "bar", "components": [
        {"type": "Slider", "minValue": 0, "maxValue": 100},
        {"type": "HealthBar", "healthSlider": "#bar:Slider"}]}]})");
    f.Step(1, kDt);  // no camera and no animator: nothing to turn or show, and no crash
    Slider* s = f.Get<HealthBar>("bar")->healthSlider.get();
    ASSERT_NE(s, nullptr);
    s->SetValue(-20);
    EXPECT_FLOAT_EQ(s->value(), 0);
    s->SetValue(130);
    EXPECT_FLOAT_EQ(s->value(), 100);
}

}  // namespace

}  // namespace health_bar_test
