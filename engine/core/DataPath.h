#pragma once
#include <string>

// The one rule for a file name that level data or an asset entry gives: a relative path that
// stays inside the data folder. Refused: an empty name, a backslash, a control character, an
// absolute start ("/", "~", a drive "C:"), a ".." part, an empty or "." part ("a//b", "./a").
enum class DataPathFault { None, Empty, Backslash, ControlCharacter, Absolute, LeavesFolder, NotPlain };

DataPathFault CheckDataPath(const std::string& name);

// The reason in words, as the loader writes it after the quoted name ("leaves data/").
std::string DataPathFaultText(DataPathFault fault);

// The same rule as a schema pattern (ECMAScript), for names that start with `prefix`
// ("templates/"); with an empty prefix, the absolute starts are refused too.
std::string DataPathPattern(const std::string& prefix);
