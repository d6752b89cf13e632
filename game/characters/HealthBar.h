#pragma once
#include "engine/core/Hash.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class Animator;
class Slider;

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class HealthBar : public Component {
public:
    Ref<Slider> healthSlider;
    int ShowMotion = StringToHash("Show");

    void ShowSlider();

    static void Describe(TypeBuilder<HealthBar>& t);

private:
    Ref<Animator> healthSliderAnimator;
    float m_showTime = 0;
    Ref<Transform> m_cameraTransform;
};
