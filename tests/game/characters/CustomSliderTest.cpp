/*
 * Checks how CustomSlider turns a requested value into a stored number, an image fill and a label.
 * BarScene writes a one-object level around the slider, and the tests step it once, call SetValue
 * and read the Image and Text on the same object. The value is clamped first, then rounded up if
 * asked for, and the fill is that result divided by the maximum, kept between 0 and 1. Further
 * tests cover a bar without a label, with a zero maximum and without an image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/CustomSlider.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace custom_slider_test {

namespace {

// A bar with its image and label on the same object.
std::string BarScene(float minValue, float maxValue, float value, bool toInt, const std::string& suffix = "") {
    // The suffix is pasted into the JSON as it is, so it must not contain quotes or backslashes.
    return R"({"objects": [{"id": "bar", "components": [
        {"type": "Image"}, {"type": "Text"},
        {"type": "CustomSlider", "minValue": )" + std::to_string(minValue) + R"(, "maxValue": )" +
           std::to_string(maxValue) + R"(, "value": )" + std::to_string(value) + R"(, "convertValuesToInt": )" +
           (toInt ? "true" : "false") + R"(, "_valueText": "#bar:Text", "_additionalTextToAddAtTheEndOfTheText": ")" +
           suffix + R"("}]}]})";
}

struct SetCase {
    const char* name;
    float minValue, maxValue;
    bool toInt;
    // What the test passes to SetValue, before clamping and rounding.
    float set;
    float value;  // stored
    // The stored value over maxValue; minValue takes no part in it.
    float fill;
    const char* label;
};

TEST(CustomSlider, SetValueClampsRoundsUpFillsAndLabels) {
    // Some rows traced: 12.2 rounds up to 13, and 13 / 20 = 0.65. With bounds 10 and 20, 15 fills
    // 15 / 20 = 0.75 and not the 0.5 that a fill starting from the minimum would give. With a
    // maximum of 9.5, 20 is clamped to 9.5 and then rounded up to 10, which lies above the
    // maximum, so the fill has to be held at 1.
    const std::vector<SetCase> cases = {
        {"rounds up, not to nearest", 0, 20, true, 12.2f, 13, 0.65f, "13"},
        {"whole value stays", 0, 20, true, 12, 12, 0.6f, "12"},
        {"negative clamps to min, empty fill", 0, 10, false, -3, 0, 0, "0"},
        {"above max clamps to max, full", 0, 10, false, 14, 10, 1, "10"},
        {"min does not enter the fill", 10, 20, false, 15, 15, 0.75f, "15"},
        {"below a raised min", 10, 20, false, 2, 10, 0.5f, "10"},
        {"crossed bounds: the min wins", 5, 3, false, 4, 5, 1, "5"},
        {"fraction shown as it is", 0, 10, false, 2.5f, 2.5f, 0.25f, "2.5"},
        {"rounding up happens after clamping", 0, 9.5f, true, 20, 10, 1, "10"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture f(BarScene(c.minValue, c.maxValue, 0, c.toInt));
        f.Step();
        auto* s = f.Get<CustomSlider>("bar");
        ASSERT_NE(s, nullptr);
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value, c.value);
        EXPECT_NEAR(f.Get<Image>("bar")->fillAmount(), c.fill, 1e-6f);
        EXPECT_EQ(f.Get<Text>("bar")->text, c.label);
    }
}

TEST(CustomSlider, SuffixFollowsTheNumberWithoutASpace) {
    SceneFixture with(BarScene(0, 100, 0, true, "%"));
    with.Step();
    with.Get<CustomSlider>("bar")->SetValue(41.5f);
    EXPECT_EQ(with.Get<Text>("bar")->text, "42%");

    SceneFixture without(BarScene(0, 100, 0, true));
    without.Step();
    without.Get<CustomSlider>("bar")->SetValue(41.5f);
    EXPECT_EQ(without.Get<Text>("bar")->text, "42");
}

TEST(CustomSlider, StartDrawsTheConfiguredValue) {
    SceneFixture f(BarScene(0, 4, 3, false, " s"));
    // SetValue is never called here: the first step alone has to bring image and label in line
    // with the level's value, 3 / 4 = 0.75.
    f.Step();
    EXPECT_NEAR(f.Get<Image>("bar")->fillAmount(), 0.75f, 1e-6f);
    EXPECT_EQ(f.Get<Text>("bar")->text, "3 s");
}

TEST(CustomSlider, DirectMaxWriteWaitsForTheNextSetValue) {
    SceneFixture f(BarScene(0, 10, 5, false));
    f.Step();
    auto* s = f.Get<CustomSlider>("bar");
    auto* img = f.Get<Image>("bar");
    ASSERT_NEAR(img->fillAmount(), 0.5f, 1e-6f);
    // A plain write to the field redraws nothing, and neither does the step after it.
    s->maxValue = 20;
    f.Step();
    EXPECT_NEAR(img->fillAmount(), 0.5f, 1e-6f);
    // Passing the current value back in is the way to redraw after such a write: 5 / 20 = 0.25.
    s->SetValue(s->value);
    EXPECT_NEAR(img->fillAmount(), 0.25f, 1e-6f);
}

TEST(CustomSlider, WorksWithoutALabelAndNeverDrawsNaN) {
    SceneFixture f(R"({"objects": [{"id": "bar", "components": [
        {"type": "Image"}, {"type": "CustomSlider", "minValue": 0, "maxValue": 0, "value": 0}]}]})");
    f.Step();
    auto* s = f.Get<CustomSlider>("bar");
    // Both bounds are 0, so 3 is clamped to 0 and the fill would be 0 / 0. It must come out as an
    // empty bar.
    s->SetValue(3);
    EXPECT_FLOAT_EQ(s->value, 0);
    EXPECT_FLOAT_EQ(f.Get<Image>("bar")->fillAmount(), 0);
}

}  // namespace

namespace {

TEST(CustomSlider, WithoutAnImageKeepsItsValueAndWarnsOnce) {
    // Empties the log first, so that lines left by earlier tests are not counted.
    Diag::Take();
    SceneFixture f(R"({"objects": [{"id": "bar", "components": [
        {"type": "CustomSlider", "minValue": 0, "maxValue": 10, "value": 4}]}]})");
    f.Step();
    auto* s = f.Get<CustomSlider>("bar");
    // The start and these two calls each have no image to fill, yet a single warning is expected
    // for all of them.
    s->SetValue(12);
    s->SetValue(3);
    EXPECT_FLOAT_EQ(s->value, 3);
    int warnings = 0;
    // Only lines naming both words count, so unrelated messages do not disturb the number.
    for (const std::string& line : Diag::Take())
        if (line.find("CustomSlider") != std::string::npos && line.find("Image") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

}  // namespace

}  // namespace custom_slider_test
