#pragma once
#include <string>
#include <vector>

// The known word nearest to a misspelt one ("--levle" -> "--level", "simm" -> "sim"), or "" when
// none is close enough to be a likely slip of the fingers.
std::string NearestWord(const std::string& given, const std::vector<std::string>& known);

namespace CLI {
class App;
}
// The lines for arguments the parser did not expect, after a failed parse of `app`: each unknown
// option or command with the nearest known one, then where the options are listed.
std::string UnknownArgumentsMessage(CLI::App& app);
