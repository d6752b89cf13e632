#include "game/economy/CollectingCoolDown.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/characters/CustomSlider.h"

STONEWOOD_COMPONENT(CollectingCoolDown, "CollectingCoolDown");

void CollectingCoolDown::Describe(TypeBuilder<CollectingCoolDown>& t) {
    t.State("m_fillAmount", &CollectingCoolDown::m_fillAmount);
    t.State("m_slider", &CollectingCoolDown::m_slider);
    t.Field("_fillSpeed", &CollectingCoolDown::_fillSpeed);
    t.State("m_active", &CollectingCoolDown::m_active);
    t.Method("ResetCoolDown", &CollectingCoolDown::ResetCoolDown);
}

void CollectingCoolDown::Start() {
    m_slider = GetComponent<CustomSlider>();
    if (!m_slider) Diag::Warn("\"" + gameObject()->Path() + "\" > CollectingCoolDown: no CustomSlider on the same object");
}

void CollectingCoolDown::ResetCoolDown() {
    m_active = true;
    m_fillAmount = 0;
}

void CollectingCoolDown::Update() {
    if (!m_active) return;
    m_fillAmount += Time::deltaTime() * _fillSpeed;
    if (m_slider) m_slider->SetValue(m_fillAmount);
}
