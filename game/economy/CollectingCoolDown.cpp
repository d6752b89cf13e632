/*
 * Fills a bar over time after a restart. ResetCoolDown switches filling on and empties the amount,
 * and each Update adds to it and passes it to the slider that Start found on the same object.
 * Until the first reset nothing moves.
 */
#include "game/economy/CollectingCoolDown.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/characters/CustomSlider.h"

STONEWOOD_COMPONENT(CollectingCoolDown, "CollectingCoolDown");

void CollectingCoolDown::Describe(TypeBuilder<CollectingCoolDown>& t) {
    t.State("m_fillAmount", &CollectingCoolDown::m_fillAmount)
        .Doc("amount filled since the last reset; keeps growing past the bar's maximum");
    t.State("m_slider", &CollectingCoolDown::m_slider).Doc("the bar on the same object that shows the fill");
    t.Field("_fillSpeed", &CollectingCoolDown::_fillSpeed).Doc("bar units filled per second after a reset");
    t.State("m_active", &CollectingCoolDown::m_active)
        .Doc("filling is on; set by the first ResetCoolDown and never cleared");
    t.Method("ResetCoolDown", &CollectingCoolDown::ResetCoolDown);
}

void CollectingCoolDown::Start() {
    m_slider = GetComponent<CustomSlider>();
    // Only a warning: the amount still grows without a slider, it is just not shown.
    if (!m_slider) Diag::Warn("\"" + gameObject()->Path() + "\" > CollectingCoolDown: no CustomSlider on the same object");
}

// May be called in the middle of a fill; the bar itself drops at the next Update.
void CollectingCoolDown::ResetCoolDown() {
    m_active = true;
    m_fillAmount = 0;
}

void CollectingCoolDown::Update() {
    if (!m_active) return;
    // Scaled by the frame time, so the frame rate does not matter: at a `_fillSpeed` of 0.5, 2
    // seconds add 1.0.
    m_fillAmount += Time::deltaTime() * _fillSpeed;
    if (m_slider) m_slider->SetValue(m_fillAmount);
}
