/*
 * Keeps one stick deflection and writes it to every Joystick found in the world; before the first
 * Hold, Apply does nothing.
 */
#include "app/replay/HeldStick.h"

#include "engine/input/Joystick.h"
#include "engine/scene/World.h"

void HeldStick::Hold(World& world, float horizontal, float vertical) {
    m_set = true;
    m_h = horizontal;
    m_v = vertical;
    Apply(world);
}

void HeldStick::Apply(World& world) const {
    if (!m_set) return;
    for (Joystick* j : world.FindObjectsOfType<Joystick>()) j->SetInput(m_h, m_v);
}
