#include "game/characters/HealthBar.h"

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Camera.h"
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

void HealthBar::Start() {
    if (Camera* cam = Camera::main()) m_cameraTransform = cam->transform();
}

void HealthBar::Update() {
    if (m_cameraTransform) transform()->LookAt(m_cameraTransform->position(), Vector3::up());
    bool shown = false;
    if (m_showTime > 0) {
        m_showTime -= Time::deltaTime();
        shown = true;
    }
    if (healthSliderAnimator) healthSliderAnimator->SetBool(ShowMotion, shown);
}
