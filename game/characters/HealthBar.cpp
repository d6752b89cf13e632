#include "game/characters/HealthBar.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Slider.h"

STONEWOOD_COMPONENT(HealthBar, "HealthBar");

void HealthBar::Describe(TypeBuilder<HealthBar>& t) {
    t.Field("healthSlider", &HealthBar::healthSlider);
    t.Field("healthSliderAnimator", &HealthBar::healthSliderAnimator);
    t.State("ShowMotion", &HealthBar::ShowMotion);
    t.State("m_showTime", &HealthBar::m_showTime);
    t.State("m_cameraTransform", &HealthBar::m_cameraTransform);
    t.Method("ShowSlider", &HealthBar::ShowSlider);
}

void HealthBar::ShowSlider() { m_showTime = 3; }
