#pragma once
#include <cstdint>
#include <string>

// How long --until-outcome runs when no --seconds is given: one game hour, then "undecided".
constexpr double kUntilOutcomeCap = 3600;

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
    std::string result;         // the match's figures as one JSON object (balance's workers)
};

// Runs the sim; returns the exit code (0 fine, 1 runtime failure, 2 bad input).
int RunSim(const SimOptions& options);
