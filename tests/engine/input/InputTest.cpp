#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace input_test {

namespace {

// Notes in its update whether "A" went down in this frame.
class KeyProbe : public Component {
public:
    static void Describe(TypeBuilder<KeyProbe>&) {}
    void Update() override { seen.push_back(Input::GetKeyDown("A")); }
    std::vector<bool> seen;
};
STONEWOOD_COMPONENT(KeyProbe, "KeyProbe");

TEST(Input, KeyDownHoldsForTheFrameItWasPressedIn) {
    World world;
    auto* probe = world.CreateObject("P")->AddComponent<KeyProbe>();
    world.Step(0.1f);
    Input::PressKey("a");  // before the frame, as the viewer and input scripts do
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(Input::GetKeyDown("A"));
    Input::PressKey("Space");
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    EXPECT_FALSE(Input::GetKeyDown("space"));  // only single letters ignore case
}

TEST(Joystick, ValuesStayWithinTheUnitCircleAndTheDeadZone) {
    World world;
    auto* j = world.CreateObject("Stick")->AddComponent<Joystick>();
    j->SetInput(0.3f, -0.4f);
    EXPECT_FLOAT_EQ(j->Horizontal(), 0.3f);
    EXPECT_FLOAT_EQ(j->Vertical(), -0.4f);
    j->SetInput(3, 4);
    EXPECT_FLOAT_EQ(j->Horizontal(), 0.6f);
    EXPECT_FLOAT_EQ(j->Vertical(), 0.8f);
    j->deadZone = 0.2f;
    j->SetInput(0.1f, 0.1f);
    EXPECT_FALSE(j->pressed());
    j->SetInput(NAN, 1);
    EXPECT_EQ(j->Horizontal(), 0);
    j->SetInput(0, 1);
    j->SetEnabled(false);  // a hidden stick lets go
    EXPECT_EQ(j->Vertical(), 0);
}

}  // namespace

}  // namespace input_test
