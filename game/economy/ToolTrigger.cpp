/*
 * Runs a timed handover: a trigger entry stores the character's ToolManager, Update moves the bar,
 * and a full bar calls ChangeTool and lets the character go. Progress is kept only in the slider's
 * value.
 */
#include "game/economy/ToolTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/characters/CustomSlider.h"
#include "game/economy/ToolManager.h"

STONEWOOD_COMPONENT(ToolTrigger, "ToolTrigger");

void ToolTrigger::Describe(TypeBuilder<ToolTrigger>& t) {
    t.Field("tool", &ToolTrigger::tool).Doc("the tool this station hands out");
    t.State("m_toolManager", &ToolTrigger::m_toolManager).Doc("tool manager of the character in the station, or none");
    t.Field("_pickingUpSpeed", &ToolTrigger::_pickingUpSpeed)
        .Doc("bar units per second by which the bar fills or drains");
    t.Field("_slider", &ToolTrigger::_slider).Required()
        .Doc("the station's fill bar; the tool is handed over when it is full");
}

void ToolTrigger::Update() {
    if (!_slider) return;
    CustomSlider& s = *_slider;
    const float dt = Time::deltaTime();
    // A character that already holds the tool stays stored, so filling starts without a new entry
    // if its tool changes while it stands here.
    if (!m_toolManager || m_toolManager->tool == tool) {
        // The slider clamps at its minimum, so the bar drains and stays empty.
        s.SetValue(s.value - _pickingUpSpeed * dt);
        return;
    }
    // With a speed of 2 and a bar from 0 to 10, the handover takes about 5 seconds.
    s.SetValue(s.value + _pickingUpSpeed * dt);
    if (s.value >= s.maxValue) {
        m_toolManager->ChangeTool(tool, "");
        s.SetValue(s.minValue);
        // Not detected again until it leaves and enters anew.
        m_toolManager.reset();
    }
}

void ToolTrigger::OnTriggerEnter(Collider& other) {
    // Colliders without a ToolManager leave the stored character as it is.
    if (auto* tm = other.gameObject()->GetComponent<ToolManager>()) m_toolManager = tm;
}

void ToolTrigger::OnTriggerExit(Collider& other) {
    if (other.gameObject()->GetComponent<ToolManager>()) m_toolManager.reset();
}
