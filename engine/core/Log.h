#pragma once
#include <functional>
#include <string>
#include <vector>

// Two channels, one rule for which to use:
// - Diag (stderr, "stonewood: error: ...", captured for tests): what is wrong in a level's data,
//   found by the loader or by a component as it starts or is named in a call - a missing stage,
//   an index out of range, a method that does not exist. Written as "<object> > <Type> >
//   <field>: <problem>", the same shape as load errors, so a designer reads both alike.
// - GameLog (the world's log, stamped with game time and copied to the events file): what goes
//   wrong while a match runs - a call that failed and was contained, a call refused or dropped
//   because too many wait, a service flow that failed. The game's own lines go here too.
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
