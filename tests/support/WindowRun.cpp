#include "tests/support/WindowRun.h"

#include <filesystem>

std::string WhyNoWindow() {
#ifndef STONEWOOD_HAS_VIEWER
    return "no viewer in this build";
#else
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) return "xvfb-run is not installed (apt-get install xvfb)";
    return "";
#endif
}

ProcessResult PlayUnderXvfb(std::vector<std::string> args, const std::string& audioDriver, std::map<std::string, std::string> env) {
    // The X authority file lives in a folder of ours: left to itself, xvfb-run makes a folder for
    // it and exits 5, hiding the game's own code, when it cannot remove that folder again (seen on
    // CI hosts while the server still held the file).
    TempDir authority;
    std::vector<std::string> cmd = {"/usr/bin/xvfb-run", "-a", "-f", authority.path + "/Xauthority", "-s", "-screen 0 1280x1280x24", STONEWOOD_BINARY, "play"};
    cmd.insert(cmd.end(), args.begin(), args.end());
    // The GL driver and D-Bus keep allocations until exit; they are not ours to free.
    env["SDL_AUDIODRIVER"] = audioDriver;
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    return RunProcess(cmd, env);
}
