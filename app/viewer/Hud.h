#pragma once
#include <string>

#include "app/viewer/Mat4.h"

class World;
class Widget;
struct ImDrawList;
struct ImFont;

// Draws the widgets of the scene with ImGui's draw lists: screen widgets at their placement,
// world widgets projected through the camera, and the on-screen joystick.
class Hud {
public:
    void Draw(World& world, ImDrawList* dl, ImFont* font, float width, float height, const Mat4& viewProj);
    // The button or toggle under a point of the window, if any (top-most first).
    Widget* Pick(World& world, float x, float y, float width, float height, const Mat4& viewProj) const;
    // The joystick drag, drawn as a ring and a knob.
    void SetStick(bool active, float ox, float oy, float kx, float ky) {
        m_stickActive = active;
        m_ox = ox; m_oy = oy; m_kx = kx; m_ky = ky;
    }

private:
    bool m_stickActive = false;
    float m_ox = 0, m_oy = 0, m_kx = 0, m_ky = 0;
};

// Where a widget is drawn in window pixels (y down); false when it is behind the camera.
bool WidgetRect(const Widget& w, float width, float height, const Mat4& viewProj, float& x, float& y, float& rw, float& rh);
