/*
 * Refuses option values that parse but make no useful run, and reads the two play options that
 * have a form of their own. RefuseCommandLine collects the flags from the raw arguments and holds
 * them against a table of path options and a table of value rules; RefusePlayOptions works on the
 * parsed struct. Both return the message for the first problem found, or an empty string, and
 * leave the printing to the caller. The Parse functions write their results only when the whole
 * text is good.
 */
#include "app/cli/CommandLineRules.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "app/cli/Cli.h"

namespace {

constexpr double kMaxFps = 10000;
// 604800 seconds. This limit and kMaxFps are also spelt out in the rule messages below, so change
// them together.
constexpr double kGameWeek = 7 * 24 * 3600;

// The number a whole value spells, or NaN.
double Number(const std::string& v) {
    // strtod reads an empty text as 0 with end at the terminator, which would pass for a number.
    if (v.empty()) return NAN;
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // spoil a good value. With it cleared, "1e999" gives NaN by ERANGE and "12abc" by the text
    // left over.
    errno = 0;
    double d = std::strtod(v.c_str(), &end);
    return (*end != '\0' || errno == ERANGE) ? NAN : d;
}

// One test for one flag of one subcommand. Flag, value and needs are joined into the message, as
// in "--fps 0.5: must be from 1 to 10000", so needs has to read on from "must be".
struct ValueRule {
    const char* command;  // "sim", "play"
    const char* flag;
    const char* needs;    // what a good value is, for the message
    std::function<bool(const std::string&)> ok;
};

const std::vector<ValueRule>& ValueRules() {
    // Comparisons with NaN are false, so --fps and --frames refuse a text that is no number, while
    // --seconds and --dump-every let NaN through explicitly. Seeds are judged by their first
    // character, as a double can't hold every 64-bit seed exactly.
    static const std::vector<ValueRule> rules = {
        {"sim", "--fps", "from 1 to 10000", [](const std::string& v) { double d = Number(v); return d >= 1 && d <= kMaxFps; }},
        {"sim", "--seconds", "at most one game week (604800)",
         [](const std::string& v) { double d = Number(v); return std::isnan(d) || d <= kGameWeek; }},
        // A shorter interval would never move the next dump on: the run would spin in place.
        {"sim", "--dump-every", "0 (off) or at least 0.0001 s",
         [](const std::string& v) { double d = Number(v); return std::isnan(d) || d == 0 || d >= 1e-4; }},
        {"sim", "--seed", "0 or more", [](const std::string& v) { return v.empty() || v[0] != '-'; }},
        {"play", "--seed", "0 or more", [](const std::string& v) { return v.empty() || v[0] != '-'; }},
        {"play", "--frames", "1 or more", [](const std::string& v) { double d = Number(v); return d >= 1; }},
    };
    return rules;
}

// Options that name a file or folder: given empty, they would quietly mean "none" (or, for the
// data folders, the user's real ones).
const char* const kPathOptions[] = {"--data-dir", "--game-data", "--scene", "--input", "--dump", "--events", "--report",
                                    "--record", "--result", "--layout", "--screenshot", "--csv"};

// A whole number from 0 to INT_MAX, digits only.
bool WholeNumber(const std::string& v, int& out) {
    // Ten digits at most keep stoll from overflowing; 2147483648 still gets through here and is
    // stopped by the INT_MAX test.
    if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    long long n = std::stoll(v);
    if (n > 2147483647) return false;
    out = static_cast<int>(n);
    return true;
}

}  // namespace

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    // The first x splits the text. In "1024x768x2" the second part is "768x2", which WholeNumber
    // refuses.
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!WholeNumber(text.substr(0, x), w) || !WholeNumber(text.substr(x + 1), h)) return false;
    if (w < 200 || h < 200 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

bool ParseTap(const std::string& text, int& frame, float& x, float& y) {
    auto c1 = text.find(',');
    // Exactly two commas are needed: a missing first one carries over as a missing second, and a
    // third is refused.
    auto c2 = c1 == std::string::npos ? c1 : text.find(',', c1 + 1);
    if (c2 == std::string::npos || text.find(',', c2 + 1) != std::string::npos) return false;
    int f = 0;
    if (!WholeNumber(text.substr(0, c1), f)) return false;
    // Fractions spelt plainly: no "nan", "inf" or hexadecimal.
    auto fraction = [](const std::string& v, float& out) {
        if (v.empty() || v.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
        double d = Number(v);
        // Written as a negated range so that NaN fails too: "1e" has only allowed characters, but
        // Number gives NaN for it.
        if (!(d >= 0 && d <= 1)) return false;
        out = static_cast<float>(d);
        return true;
    };
    float fx = 0, fy = 0;
    // In "5,0.25,0.5" the commas are at 1 and 6, so X is the 6 - 1 - 1 = 4 characters from 2,
    // "0.25".
    if (!fraction(text.substr(c1 + 1, c2 - c1 - 1), fx) || !fraction(text.substr(c2 + 1), fy)) return false;
    frame = f;
    x = fx;
    y = fy;
    return true;
}

std::string RefusePlayOptions(const PlayOptions& o) {
    int w = 0, h = 0;
    if (!o.size.empty() && !ParseWindowSize(o.size, w, h))
        return "--size " + o.size + ": expected WIDTHxHEIGHT, each from 200 to 8192, for example 1024x768";
    for (const std::string& t : o.taps) {
        int frame = 0;
        float x = 0, y = 0;
        if (!ParseTap(t, frame, x, y))
            return "--tap " + t + ": expected FRAME,X,Y: a frame from 0 and X and Y from 0 to 1, for example 5,0.5,0.5";
        // Frames count from 0, so with --frames 10 a tap in frame 9 passes and one in frame 10 is
        // refused. Zero frames means no limit was set.
        if (o.frames > 0 && frame >= o.frames)
            return "--tap " + t + ": frame " + std::to_string(frame) + " comes after the last of --frames " + std::to_string(o.frames) +
                   " (frames count from 0)";
    }
    return "";
}

std::string RefuseCommandLine(int argc, char** argv) {
    // The subcommand and the flags given, as the parser reads them ("--x v" or "--x=v").
    std::string command = "play";
    // A multimap, because a flag may be repeated and each of its values has to be checked.
    std::multimap<std::string, std::string> given;
    bool sawCommand = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The next argument is noted as the value even for a flag that takes none. That does no
        // harm: only flags in the tables are looked up, and i doesn't skip it, so in `--debug
        // --seed 5` the --seed is still read.
        if (a.rfind("--", 0) == 0) {
            auto eq = a.find('=');
            if (eq != std::string::npos) given.emplace(a.substr(0, eq), a.substr(eq + 1));
            else given.emplace(a, i + 1 < argc ? argv[i + 1] : "");
        } else if (!sawCommand && (a == "play" || a == "sim" || a == "validate" || a == "schema" || a == "balance")) {
            // Only the first such word counts, so `play --level sim` stays a play command.
            command = a;
            sawCommand = true;
        }
    }
    for (const char* flag : kPathOptions) {
        auto [from, to] = given.equal_range(flag);
        for (auto it = from; it != to; ++it)
            if (it->second.empty()) return std::string(flag) + ": an empty name; give a file or folder";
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
