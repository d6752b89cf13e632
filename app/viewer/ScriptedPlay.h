#pragma once
#include <string>

#include "app/HeldStick.h"
#include "app/InputScript.h"
#include "app/ScriptCursor.h"
#include "app/WidgetInput.h"

class World;

// The window driven by an input script, exactly as `sim --input` drives a headless run: before
// each step the lines that are due take effect (through the sim's own cursor and widget hooks),
// a joystick line holds every stick of the scene until the next one, and "dt" lines set the
// frame time.
class ScriptedPlay {
public:
    ScriptedPlay() = default;
    ScriptedPlay(const ScriptedPlay&) = delete;  // the hooks point at this object's stick
    ScriptedPlay& operator=(const ScriptedPlay&) = delete;

    // Reads and checks the script; the errors go to stderr. False when it cannot be used.
    bool Load(const std::string& path);
    bool loaded() const { return !m_script.file.empty(); }

    // Applies what is due at the world's time and sets `dt` from the script's frame times.
    void BeforeStep(World& world, float& dt);
    bool holdsStick() const { return m_stick.held(); }

    // "input: 3 of 4 lines applied, 1 failed"; empty without a script.
    std::string Summary() const { return m_cursor.Summary(); }
    int failed() const { return m_cursor.failed(); }

private:
    InputScript m_script;
    ScriptCursor m_cursor{m_script};
    HeldStick m_stick;
    InputHooks m_hooks = WidgetInputHooks(m_stick);
};
