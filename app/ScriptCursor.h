#pragma once
#include <cstddef>
#include <string>

#include "app/InputScript.h"

class World;

// Plays an input script's lines as their time comes, the same way in a headless run and in the
// window: a line takes effect in the first frame that starts at or after its time, a "dt" line
// sets the frame time, and a line that cannot act is one error line naming the file and line.
class ScriptCursor {
public:
    explicit ScriptCursor(const InputScript& script) : m_script(&script) {}

    // Applies every line due at the world's time through `hooks`; "dt" lines set `dt`.
    void ApplyDue(World& world, const InputHooks& hooks, float& dt);

    int applied() const { return m_applied; }
    int failed() const { return m_failed; }
    // "input: 3 of 4 lines applied, 1 failed"; empty for a script without lines.
    std::string Summary() const;

private:
    const InputScript* m_script;
    size_t m_next = 0;
    int m_applied = 0, m_failed = 0;
};
