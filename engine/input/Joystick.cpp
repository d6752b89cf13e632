/*
 * Stores a stick deflection after limiting it to the unit circle and applying the dead zone, and
 * describes the component to reflection.
 */
#include "engine/input/Joystick.h"

#include <cmath>

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Joystick, "Joystick");

void Joystick::Describe(TypeBuilder<Joystick>& t) {
    t.Base<Widget>();
    t.Field("deadZone", &Joystick::deadZone).Range(0, 1)
        .Doc("Deflection below this share of the full throw (0 to 1) reads as no input");
    t.Field("handleRange", &Joystick::handleRange).Min(0)
        .Doc("How far the drawn handle travels from the centre, in stick sizes");
    t.State("m_horizontal", &Joystick::m_horizontal).Doc("Current sideways deflection, -1 (left) to 1 (right)");
    t.State("m_vertical", &Joystick::m_vertical).Doc("Current vertical deflection, -1 (down) to 1 (up)");
}

void Joystick::SetInput(float h, float v) {
    if (!std::isfinite(h) || !std::isfinite(v)) h = v = 0;
    float len = std::sqrt(h * h + v * v);
    // Dividing both parts by the length keeps the direction: (3, 4) has length 5 and becomes (0.6,
    // 0.8).
    if (len > 1) {
        h /= len;
        v /= len;
        len = 1;
    }
    // A deflection exactly at deadZone still counts.
    if (len < deadZone || len == 0) h = v = 0;
    m_horizontal = h;
    m_vertical = v;
}
