#include "app/viewer/ScriptedPlay.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/Joystick.h"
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
    // The same rule as the headless run: a line takes effect in the first frame that starts at
    // or after its time.
    while (m_next < m_script.events.size() && m_script.events[m_next].t <= world.time() + 1e-9) {
        const InputEvent& e = m_script.events[m_next++];
        if (e.kind == InputEvent::Kind::FrameTime) {
            dt = e.x;
            continue;
        }
        if (e.kind == InputEvent::Kind::Joystick) {
            m_holding = true;
            m_h = e.x;
            m_v = e.y;
        }
        std::string err = ApplyInput(world, e);
        if (err.empty()) {
            ++m_applied;
        } else {
            ++m_failed;
            Diag::Error(m_script.file + ":" + std::to_string(e.line) + ": " + err);
        }
    }
    if (m_holding)
        for (Joystick* j : world.FindObjectsOfType<Joystick>()) j->SetInput(m_h, m_v);
}

std::string ScriptedPlay::Summary() const {
    if (m_script.events.empty()) return "";
    return "input: " + std::to_string(m_applied) + " of " + std::to_string(m_script.events.size()) + " lines applied" +
           (m_failed ? ", " + std::to_string(m_failed) + " failed" : "");
}
