#pragma once

class World;
class GameObject;

// The one pause rule of the window and the headless run. The game stands still while the level's
// settings panel shows, however it was opened or closed (Esc, the level's Menu button or the
// panel's own, a script's click, call or Escape key), and while the pause menu is open in a scene
// that has no panel of its own. While it stands, the world is not stepped: its clock, physics,
// timers and routines wait.
class PauseState {
public:
    // The level's settings panel: the nearest object that holds all of the settings toggles.
    static GameObject* SettingsPanel(World& world);

    bool IsPaused(World& world) const;
    void Open(World& world);
    void Close(World& world);
    void Toggle(World& world);

private:
    bool m_open = false;  // for scenes without a panel of their own
};
