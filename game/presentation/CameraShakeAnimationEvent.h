#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Lets an animation event start a camera shake with values from the level data.
class CameraShakeAnimationEvent : public Component {
public:
    float duration = 0;
    float frequency = 0;

    void ShakeCamera();

    static void Describe(TypeBuilder<CameraShakeAnimationEvent>& t);
};
