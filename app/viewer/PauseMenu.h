#pragma once
#include "app/viewer/ScreenBox.h"
#include "app/PauseState.h"

class World;
class GameObject;
class ScreenLayout;
struct ImDrawList;
struct ImFont;

// The one pause menu of the window, opened by Esc or by the level's own Menu button: the level's
// settings panel (its toggles work as the level sets them) framed by Resume, Restart and Quit.
// The game is paused exactly while it is open. A scene without a settings panel gets the three
// buttons alone.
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

    // Lays its buttons out under the panel (or in the middle) and draws them.
    void Draw(ImDrawList* dl, ImFont* font, float width, float height, const ScreenBox* panel, ScreenLayout* layout);
    // The button at a point of the window, from the last drawing.
    Choice Hit(float x, float y) const;

private:
    PauseState m_state;
    ScreenBox m_buttons[3];
    bool m_drawn = false;
};
