#pragma once
#include <filesystem>
#include <string>

// Where the game's data (build.json, scenes, templates, assets) and the user's data
// (preferences, event log) live.
struct GameDataLocation {
    std::filesystem::path dir;
    std::string display;  // how file names start in messages: the folder's absolute path
};

// --game-data DIR, else STONEWOOD_GAME_DATA, else data/ of the current folder when it holds a
// build.json (the checkout a designer stands in), else the source tree's data/, else data/
// beside the binary. Messages name the folder read by its absolute path, so it is never in
// doubt which copy of a level was read.
GameDataLocation FindGameData(const std::string& flag);

// --data-dir DIR, else STONEWOOD_DATA_DIR, else $XDG_DATA_HOME/stonewood, else
// ~/.local/share/stonewood.
std::filesystem::path FindUserDataDir(const std::string& flag);
