/*
 * Checks that a bare world counts one frame per step.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"

TEST(Smoke, WorldSteps) {
    World w;
    w.Step(1.0f / 60);
    EXPECT_EQ(w.frameCount(), 1u);
}
