#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "app/replay/InputScript.h"

class World;

// Plays an input script's lines as their time comes, the same way in a headless run and in the
// window. A line's time is on the script's clock: the run's time, frame by frame, counting the
// frames in which the game stands paused too (the game's own clock stands then). Without a pause
// the two clocks agree. A line takes effect in the first frame that starts at or after its time,
// a "dt" line sets the frame time, and a line that cannot act is one error line naming the file
// and line.
class ScriptCursor {
public:
    explicit ScriptCursor(const InputScript& script) : m_script(&script) {}

    // Applies every line due at `clock` through `hooks`; "dt" lines set `dt`.
    void ApplyDue(World& world, double clock, const InputHooks& hooks, float& dt);
    // Hears every line that took effect (and every "dt" line), with the clock it took effect at.
    std::function<void(double clock, const InputEvent&)> onApplied;

    int applied() const { return m_applied; }
    int failed() const { return m_failed; }
    // "input: 3 of 4 lines applied, 1 failed"; empty for a script without lines.
    std::string Summary() const;

private:
    const InputScript* m_script;
    size_t m_next = 0;
    int m_applied = 0, m_failed = 0;
};
