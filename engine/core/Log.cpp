/*
 * Collects the game's lines per GameLog object and the engine's diagnostics in one shared,
 * mutex-guarded store. Each line can also be printed as it arrives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

void GameLog::Info(const std::string& text) {
    LogLine l{clock ? clock() : 0.0, false, text};
    if (echo) std::printf("%s\n", text.c_str());
    // Has to run before the push, which moves the line away.
    if (listener) listener(l);
    m_lines.push_back(std::move(l));
    // Dropping 50000 lines at once keeps the costly shift of the vector rare.
    if (m_lines.size() > 100000) m_lines.erase(m_lines.begin(), m_lines.begin() + 50000);
}

void GameLog::Error(const std::string& text) {
    LogLine l{clock ? clock() : 0.0, true, text};
    if (echo) std::printf("error: %s\n", text.c_str());
    if (listener) listener(l);
    m_lines.push_back(std::move(l));
}

bool GameLog::Contains(const std::string& text) const {
    for (auto& l : m_lines)
        if (l.text == text) return true;
    return false;
}

namespace {
struct DiagState {
    std::mutex mutex;
    std::vector<std::string> captured;
    bool quiet = false;
};
// Built on first use, so diagnostics work even during static initialisation.
DiagState& State() {
    static DiagState s;
    return s;
}
void Emit(const char* kind, const std::string& text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::string line = std::string(kind) + text;
    // Quiet mutes only stderr; the line is still captured for Take.
    if (!s.quiet) std::fprintf(stderr, "stonewood: %s\n", line.c_str());
    s.captured.push_back(line);
    if (s.captured.size() > 10000) s.captured.erase(s.captured.begin(), s.captured.begin() + 5000);
}
}  // namespace

namespace Diag {
void Warn(const std::string& text) { Emit("warning: ", text); }
void Error(const std::string& text) { Emit("error: ", text); }
std::vector<std::string> Take() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Hands over the captured lines and leaves an empty list in one step under the lock.
    return std::exchange(s.captured, {});
}
void SetQuiet(bool quiet) { State().quiet = quiet; }
}  // namespace Diag
