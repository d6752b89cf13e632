/*
 * Checks the raw argument text against a table of value rules, before any value is used here as a
 * number, and returns the first refusal or an empty string. One pass over argv collects the
 * subcommand and the flags with their values; the rules of that subcommand then run over what was
 * collected. argv itself is only read.
 */
#include "app/CommandLineRules.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr double kMaxFps = 10000;
constexpr double kGameWeek = 7 * 24 * 3600;

// The number a whole value spells, or NaN.
double Number(const std::string& v) {
    // strtod turns an empty text into 0, so that case is caught first. Text left over after the
    // number, as in "12abc", also gives NaN.
    if (v.empty()) return NAN;
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(v.c_str(), &end);
    return (*end != '\0' || errno == ERANGE) ? NAN : d;
}

struct ValueRule {
    const char* command;  // "sim", "play"
    const char* flag;
    const char* needs;    // what a good value is, for the message
    std::function<bool(const std::string&)> ok;
};

const std::vector<ValueRule>& ValueRules() {
    // A comparison with NaN is false, so "--fps abc" is refused by its range test, while the isnan
    // test lets the same text pass for --seconds. The seed is judged by its first character alone
    // and never converted.
    static const std::vector<ValueRule> rules = {
        {"sim", "--fps", "from 1 to 10000", [](const std::string& v) { double d = Number(v); return d >= 1 && d <= kMaxFps; }},
        {"sim", "--seconds", "at most one game week (604800)",
         [](const std::string& v) { double d = Number(v); return std::isnan(d) || d <= kGameWeek; }},
        {"sim", "--seed", "0 or more", [](const std::string& v) { return v.empty() || v[0] != '-'; }},
        {"play", "--frames", "1 or more", [](const std::string& v) { double d = Number(v); return d >= 1; }},
    };
    return rules;
}

}  // namespace

std::string RefuseCommandLine(int argc, char** argv) {
    // The subcommand and the flags given, as the parser reads them ("--x v" or "--x=v").
    std::string command = "play";
    // A repeated flag keeps all its values, so each one is checked.
    std::multimap<std::string, std::string> given;
    bool sawCommand = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            auto eq = a.find('=');
            // "--fps=30" is split at the first '='; "--fps 30" takes the following argument, or ""
            // at the end of the line.
            if (eq != std::string::npos) given.emplace(a.substr(0, eq), a.substr(eq + 1));
            else given.emplace(a, i + 1 < argc ? argv[i + 1] : "");
        } else if (!sawCommand && (a == "play" || a == "sim" || a == "validate" || a == "schema" || a == "balance")) {
            command = a;
            sawCommand = true;
        }
    }
    for (const ValueRule& r : ValueRules()) {
        if (command != r.command) continue;
        auto [from, to] = given.equal_range(r.flag);
        for (auto it = from; it != to; ++it)
            if (!r.ok(it->second)) return std::string(r.flag) + " " + it->second + ": must be " + r.needs;
    }
    if (command == "play" && given.count("--screenshot") && !given.count("--frames"))
        return "--screenshot needs --frames N (the frame to take it at)";
    return "";
}
