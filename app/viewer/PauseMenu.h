#pragma once
#include "app/viewer/HudLayout.h"
#include "app/viewer/ScreenBox.h"
#include "app/replay/PauseState.h"

class World;
class GameObject;
class ScreenLayout;
struct ImDrawList;
struct ImFont;

// The one pause menu of the window, opened by Esc or by the level's own Menu button: a window
// titled as a pause, the level's settings toggles in rows (they work as the level sets them),
// one large Resume and, smaller, Restart and Quit. The game is paused exactly while it is open.
// A scene without a settings panel gets the window and its buttons alone.
class PauseMenu {
public:
    enum class Choice { None, Resume, Restart, Quit };
    // Whether it is open is the pause rule the headless run keeps too; an input script's Escape
    // key opens and closes it through this.
    PauseState& state() { return m_state; }

    // The level's settings panel: the object that holds the settings toggles.
    static GameObject* SettingsPanel(World& world);

    bool IsOpen(World& world) const;
    void Open(World& world);
    void Close(World& world);

    // Lays the window out and moves the panel's toggles into its rows; the panel's own title,
    // back and close button go (Resume closes it).
    void Arrange(HudLayout::Block* panel, float width, float height);
    void Draw(ImDrawList* dl, ImFont* font, const HudLayout::Block* panel, float width, float height, ScreenLayout* layout);
    // The button at a point of the window, from the last drawing.
    Choice Hit(float x, float y) const;

private:
    PauseState m_state;
    ScreenBox m_window, m_buttons[3];
    float m_header = 0, m_unit = 1;
    bool m_drawn = false;
};
