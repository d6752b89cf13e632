#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The stonewood command line: subcommands play, sim, validate, schema. Returns the exit code:
// 0 success, 1 runtime failure, 2 bad input.
int RunCli(int argc, char** argv);

struct PlayOptions {
    std::string level;     // straight into a level instead of the start-up scene
    std::string dataDir;   // user data (preferences, event log)
    std::string gameData;  // the game's data folder
    std::string scene;     // or a scene file
    bool portrait = false;
    bool watch = false;  // reload the level when one of its files is saved
    bool debug = false;  // the debug overlay and inspector open from the start
    std::string size;  // "WIDTHxHEIGHT" of the window
    int frames = 0;
    std::string screenshot;
    std::string record;
    std::vector<std::string> taps;  // "FRAME,X,Y": a press at a point of the window (fractions), for tests
    std::string input;              // an input script, played as `sim --input` plays it
    std::string dump;               // the final state, as `sim --dump` writes it
    std::string layout;             // what the last frame drew, as screen rectangles (JSON)
    bool autopilot = false;         // the scripted player plays (as `sim --autopilot`)
    uint64_t seed = 1;
};
// The game window, provided by the viewer when it is part of the build. Returns the exit code.
std::function<int(const PlayOptions&)>& PlayHandler();
