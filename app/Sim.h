#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"

class World;
class GameData;

struct SimOptions {
    std::string level;     // a scene of the build list, by name
    std::string scene;     // or a scene file
    double fps = 60;
    double seconds = 10;
    uint64_t seed = 1;
    std::string dataDir;   // user data (preferences, event log)
    std::string gameData;  // the game's data folder
    std::string dump;      // final state as JSON (or one state per line with dumpEvery)
    double dumpEvery = 0;
    std::string input;     // input script
    std::string events;    // service calls and game log lines with their times
    bool autopilot = false;     // a scripted player drives the joystick
    std::string report;         // SVG of both progress bars over time
    std::string record;         // the run's input as a replayable script
    bool untilOutcome = false;  // stop three seconds after the match is won or lost
    bool progress = false;      // a live progress line even when stdout is not a terminal
    bool bench = false;         // real-time factor and frame-time percentiles
};

// What a run offers to the parts an application wires in (outside services, autopilot, report).
struct SimRun {
    World& world;
    const SimOptions& options;
    std::filesystem::path userDataDir;
    std::shared_ptr<GameData> data;
    // Appends a line to the --events file (nothing without one); "t" is added when missing.
    // It may be copied and kept for as long as the world lives.
    std::function<void(Json)> writeEvent;
    std::vector<std::string> summary;  // extra lines for the closing summary
    bool stop = false;                 // set by a hook to end the run after this frame
    int exitCode = 0;                  // raised by a hook that failed (1: a file could not be written)
};

// Extension points of `stonewood sim`, filled in at start-up by whoever provides them.
struct SimExtensions {
    std::vector<std::function<void(SimRun&)>> beforeLoad;  // the world exists, no scene yet
    std::vector<std::function<void(SimRun&)>> beforeStep;  // before every frame
    std::vector<std::function<void(SimRun&)>> afterStep;   // after every frame
    std::vector<std::function<void(SimRun&)>> atEnd;       // after the last frame
};
SimExtensions& SimHooks();

// Runs the sim; returns the exit code (0 fine, 1 runtime failure, 2 bad input).
int RunSim(const SimOptions& options);
