#pragma once
#include <string>

#include "app/replay/HeldStick.h"
#include "app/replay/InputScript.h"
#include "app/replay/PauseState.h"
#include "app/replay/ScriptCursor.h"
#include "app/replay/WidgetInput.h"

class World;

// The window driven by an input script, exactly as `sim --input` drives a headless run: in every
// frame, paused or not, the lines due on the script's clock take effect (through the sim's own
// cursor and widget hooks) and "dt" lines set the frame time; before each step a joystick line
// holds every stick of the scene until the next one.
class ScriptedPlay {
public:
    ScriptedPlay() = default;
    ScriptedPlay(const ScriptedPlay&) = delete;  // the hooks point at this object's stick
    ScriptedPlay& operator=(const ScriptedPlay&) = delete;

    // Reads and checks the script; the errors go to stderr. False when it cannot be used.
    bool Load(const std::string& path);
    bool loaded() const { return !m_script.file.empty(); }
    // The window's pause menu, which the script's Escape key opens and closes (it must outlive
    // this object's use).
    void UsePause(PauseState& pause) { m_hooks = WidgetInputHooks(m_stick, &pause); }

    // At the start of every frame: applies what is due and sets `dt` from the script's frame times.
    void ApplyDue(World& world, float& dt) { m_cursor.ApplyDue(world, m_clock, m_hooks, dt); }
    // Before a step of the world: the held stick is set again.
    void BeforeStep(World& world) { m_stick.Apply(world); }
    // At the end of every frame, paused or not: the script's clock goes on.
    void EndFrame(float dt) { m_clock += dt; }
    bool holdsStick() const { return m_stick.held(); }
    const HeldStick& stick() const { return m_stick; }
    // Hears every line that took effect, with the script's clock.
    void OnApplied(std::function<void(double clock, const InputEvent&)> listener) { m_cursor.onApplied = std::move(listener); }

    // "input: 3 of 4 lines applied, 1 failed"; empty without a script.
    std::string Summary() const { return m_cursor.Summary(); }
    int failed() const { return m_cursor.failed(); }

private:
    InputScript m_script;
    ScriptCursor m_cursor{m_script};
    HeldStick m_stick;
    PauseState m_ownPause;  // until the window gives its own
    InputHooks m_hooks = WidgetInputHooks(m_stick, &m_ownPause);
    double m_clock = 0;
};
