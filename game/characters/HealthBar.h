#pragma once
#include "engine/core/Hash.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class Slider;
class Animator;

// A bar floating above a character or structure. Its slider holds the owner's health (owners read
// and write the value directly); it faces the main camera and shows for 3 seconds after each
// ShowSlider call.
class HealthBar : public Component {
public:
    Ref<Slider> healthSlider;

    // Shows the bar for the next 3 seconds; owners call it after every change of health.
    void ShowSlider();

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<HealthBar>& t);

private:
    Ref<Animator> healthSliderAnimator;

public:
    int ShowMotion = StringToHash("Show");  // read-only

private:
    float m_showTime = 0;
    Ref<Transform> m_cameraTransform;
};
