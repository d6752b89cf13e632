/*
 * Turns a floating health bar toward the main camera and shows it for a short while after each
 * request. ShowSlider only sets a timer; Update runs it down and passes the result to the
 * animator's Show flag.
 */
#include "game/characters/HealthBar.h"

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Slider.h"

STONEWOOD_COMPONENT(HealthBar, "HealthBar");

void HealthBar::Describe(TypeBuilder<HealthBar>& t) {
    t.Field("healthSlider", &HealthBar::healthSlider)
        .Doc("Slider that holds the owner's health and its maximum");
    t.Field("healthSliderAnimator", &HealthBar::healthSliderAnimator)
        .Doc("Animator whose Show flag shows or hides the bar");
    t.State("ShowMotion", &HealthBar::ShowMotion).Doc("Animator hash of the Show flag");
    t.State("m_showTime", &HealthBar::m_showTime)
        .Doc("Seconds the bar stays shown; each change of health sets it to 3");
    t.State("m_cameraTransform", &HealthBar::m_cameraTransform).Doc("Main camera the bar keeps facing");
    t.Method("ShowSlider", &HealthBar::ShowSlider);
}

// Sets the time instead of adding to it, so repeated hits keep the bar up until 3 seconds after
// the last one.
void HealthBar::ShowSlider() { m_showTime = 3; }

void HealthBar::Start() {
    // Without a main camera at this moment the bar is never turned.
    if (Camera* cam = Camera::main()) m_cameraTransform = cam->transform();
}

void HealthBar::Update() {
    // Each reference is asked once: a bar per character runs this every frame.
    if (Transform* cam = m_cameraTransform.get()) transform()->LookAt(cam->position(), Vector3::up());
    bool shown = false;
    // Tested before the subtraction, so the frame that uses up the time still shows the bar and
    // the next one hides it.
    if (m_showTime > 0) {
        m_showTime -= Time::deltaTime();
        shown = true;
    }
    if (Animator* animator = healthSliderAnimator.get()) animator->SetBool(ShowMotion, shown);
}
