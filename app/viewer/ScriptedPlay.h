#pragma once
#include <string>

#include "app/InputScript.h"

class World;

// The window driven by an input script, exactly as `sim --input` drives a headless run: before
// each step the lines that are due take effect (through the sim's own ApplyInput), a joystick
// line holds every stick of the scene until the next one, and "dt" lines set the frame time.
class ScriptedPlay {
public:
    // Reads and checks the script; the errors go to stderr. False when it cannot be used.
    bool Load(const std::string& path);
    bool loaded() const { return !m_script.file.empty(); }

    // Applies what is due at the world's time and sets `dt` from the script's frame times.
    void BeforeStep(World& world, float& dt);
    bool holdsStick() const { return m_holding; }

    // "input: 3 of 4 lines applied, 1 failed"; empty without a script.
    std::string Summary() const;
    int failed() const { return m_failed; }

private:
    InputScript m_script;
    size_t m_next = 0;
    int m_applied = 0, m_failed = 0;
    bool m_holding = false;
    float m_h = 0, m_v = 0;
};
