/*
 * Works out where the game data and the user's own files live. Both searches try the given flag
 * first, then an environment variable, then default places, and stop at the first that fits;
 * neither creates a folder.
 */
#include "app/match/Paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

// An unset variable and an empty one look the same to callers, which then move on.
static std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

static GameDataLocation Located(const fs::path& dir) {
    std::error_code ec;
    fs::path full = fs::absolute(dir, ec);
    if (ec) full = dir;
    full = full.lexically_normal();
    // Trailing slashes are dropped from the displayed name only, and a lone "/" is kept.
    std::string shown = full.string();
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return {full, shown};
}

GameDataLocation FindGameData(const std::string& flag) {
    if (!flag.empty()) return Located(flag);
    std::string env = Env("STONEWOOD_GAME_DATA");
    if (!env.empty()) return Located(env);
    std::error_code ec;
    // Asks for build.json, not just the folder, so an unrelated "data" folder is passed over.
    if (fs::is_regular_file(fs::path("data") / "build.json", ec)) return Located("data");
    fs::path source = STONEWOOD_SOURCE_DATA;
    if (fs::is_directory(source, ec)) return Located(source);
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "data";
        if (fs::is_directory(beside, ec)) return Located(beside);
    }
    return Located(source);  // missing: the first read names it
}

fs::path FindUserDataDir(const std::string& flag) {
    if (!flag.empty()) return flag;
    std::string env = Env("STONEWOOD_DATA_DIR");
    if (!env.empty()) return env;
    std::string xdg = Env("XDG_DATA_HOME");
    // A relative path here is ignored and HOME is used instead.
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "stonewood";
    std::string home = Env("HOME");
    if (home.empty()) {
        fs::path here = fs::path(".") / ".local" / "share" / "stonewood";
        std::fprintf(stderr, "stonewood: HOME is not set: keeping preferences and the event log in %s (--data-dir chooses)\n",
                     here.c_str());
        return here;
    }
    return fs::path(home) / ".local" / "share" / "stonewood";
}
