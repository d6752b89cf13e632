#include "engine/input/Joystick.h"

#include <cmath>

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Joystick, "Joystick");

void Joystick::Describe(TypeBuilder<Joystick>& t) {
    t.Base<Widget>();
    t.Field("deadZone", &Joystick::deadZone).Range(0, 1);
    t.Field("handleRange", &Joystick::handleRange).Min(0);
    t.State("m_horizontal", &Joystick::m_horizontal);
    t.State("m_vertical", &Joystick::m_vertical);
}

void Joystick::SetInput(float h, float v) {
    if (!std::isfinite(h) || !std::isfinite(v)) h = v = 0;
    float len = std::sqrt(h * h + v * v);
    if (len > 1) {
        h /= len;
        v /= len;
        len = 1;
    }
    if (len < deadZone || len == 0) h = v = 0;
    m_horizontal = h;
    m_vertical = v;
}
