#pragma once
#include "app/PauseState.h"
#include "app/viewer/ScreenBox.h"

class World;
class GameObject;
class ScreenLayout;
struct ImDrawList;
struct ImFont;

// The one pause menu of the window, opened by Esc or by the level's own Menu button: the level's
// settings panel (its toggles work as the level sets them) framed by Resume, Restart and Quit.
// The game is paused exactly while it is open (PauseState, the rule the headless run keeps too). A
// scene without a settings panel gets the three buttons alone.
class PauseMenu {
public:
    enum class Choice { None, Resume, Restart, Quit };

    // The level's settings panel: the object that holds the settings toggles.
    static GameObject* SettingsPanel(World& world) { return PauseState::SettingsPanel(world); }

    bool IsOpen(World& world) const { return m_state.IsPaused(world); }
    void Open(World& world) { m_state.Open(world); }
    void Close(World& world);
    // What opens and closes it: Esc, and an input script's Escape key.
    PauseState& state() { return m_state; }

    // Lays its buttons out under the panel (or in the middle) and draws them.
    void Draw(ImDrawList* dl, ImFont* font, float width, float height, const ScreenBox* panel, ScreenLayout* layout);
    // The button at a point of the window, from the last drawing.
    Choice Hit(float x, float y) const;

private:
    PauseState m_state;
    ScreenBox m_buttons[3];
    bool m_drawn = false;
};
