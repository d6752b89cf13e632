/*
 * Walks the time-sorted events with an index that only moves forward, so a line is tried once even
 * if it fails, and counts what ApplyInput accepted and refused.
 */
#include "app/replay/ScriptCursor.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

void ScriptCursor::ApplyDue(World& world, double clock, const InputHooks& hooks, float& dt) {
    const auto& events = m_script->events;
    // The slack absorbs rounding in a summed clock: ten steps of 0.1 give 0.9999999999999999, and
    // a line at 1 is still due.
    while (m_next < events.size() && events[m_next].t <= clock + 1e-9) {
        const InputEvent& e = events[m_next++];
        if (e.kind == InputEvent::Kind::FrameTime) {
            dt = e.x;
            if (onApplied) onApplied(clock, e);
            continue;
        }
        std::string err = ApplyInput(world, e, hooks);
        if (err.empty()) {
            ++m_applied;
            if (onApplied) onApplied(clock, e);
        } else {
            ++m_failed;
            Diag::Error(m_script->file + ":" + std::to_string(e.line) + ": " + err);
        }
    }
}

std::string ScriptCursor::Summary() const {
    if (m_script->events.empty()) return "";
    return "input: " + std::to_string(m_applied) + " of " + std::to_string(m_script->events.size()) + " lines applied" +
           (m_failed ? ", " + std::to_string(m_failed) + " failed" : "");
}
