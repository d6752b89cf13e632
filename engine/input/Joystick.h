#pragma once
#include "engine/ui/Widget.h"

// The on-screen stick. Whoever drives it (the viewer's drag or keys, the autopilot, an input
// script) calls SetInput with the stick's deflection; the game reads Horizontal and Vertical.
// The deflection is kept within the unit circle, and one shorter than `deadZone` reads as none.
class Joystick : public Widget {
public:
    static void Describe(TypeBuilder<Joystick>& t);

    float deadZone = 0;
    float handleRange = 1;  // how far the drawn handle travels, in stick sizes

    float Horizontal() const { return m_horizontal; }
    float Vertical() const { return m_vertical; }
    bool pressed() const { return m_horizontal != 0 || m_vertical != 0; }
    void SetInput(float horizontal, float vertical);
    void Release() { SetInput(0, 0); }

    void OnDisable() override { Release(); }

private:
    float m_horizontal = 0;
    float m_vertical = 0;
};
