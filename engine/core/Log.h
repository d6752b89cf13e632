#pragma once
#include <functional>
#include <string>
#include <vector>

// The game log holds only the game's own lines; engine diagnostics go to stderr with a
// "stonewood:" prefix. Both are captured for tests.
struct LogLine {
    double time = 0;
    bool error = false;
    std::string text;
};

class GameLog {
public:
    void Info(const std::string& text);
    void Error(const std::string& text);
    const std::vector<LogLine>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }
    bool Contains(const std::string& text) const;
    std::function<double()> clock;                       // stamps each line
    std::function<void(const LogLine&)> listener;       // e.g. the events file
    bool echo = false;                                   // print lines to stdout as well

private:
    std::vector<LogLine> m_lines;
};

namespace Diag {
void Warn(const std::string& text);
void Error(const std::string& text);
// Everything written to stderr since the last Take(), for tests.
std::vector<std::string> Take();
void SetQuiet(bool quiet);
}  // namespace Diag
