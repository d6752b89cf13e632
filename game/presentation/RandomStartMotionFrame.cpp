/*
 * Draws a fraction from 0 to 1 and passes it to the animator as the start point on layer 0. The
 * number is drawn even when the object has no animator.
 */
#include "game/presentation/RandomStartMotionFrame.h"

#include "engine/animation/Animator.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(RandomStartMotionFrame, "RandomStartMotionFrame");

void RandomStartMotionFrame::Describe(TypeBuilder<RandomStartMotionFrame>& t) {
    t.Field("_startMotionName", &RandomStartMotionFrame::_startMotionName)
        .Doc("Animator state started at a random point, so copies do not move in step");
}

void RandomStartMotionFrame::Start() {
    const float at = Random::Range(0.0f, 1.0f);
    if (auto* animator = GetComponent<Animator>()) animator->Play(_startMotionName, 0, at);
}
