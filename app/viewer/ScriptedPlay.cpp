/*
 * Feeds an input script into the world ahead of each step; a script with any error is dropped
 * whole.
 */
#include "app/viewer/ScriptedPlay.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/scene/World.h"

bool ScriptedPlay::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "stonewood play: %s: cannot read the input script\n", path.c_str());
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    auto errors = m_script.Parse(ss.str(), path);
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) m_script = InputScript();
    return errors.empty();
}

void ScriptedPlay::BeforeStep(World& world, float& dt) {
    // The cursor goes first: a joystick line due now reaches m_stick in time for this step.
    m_cursor.ApplyDue(world, m_hooks, dt);
    m_stick.Apply(world);
}
