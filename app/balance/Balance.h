#pragma once
#include <cstdint>
#include <string>
#include <vector>


struct BalanceOptions {
    std::string level;       // a scene of the build list, by name
    std::string scene;       // or a scene file
    std::string seeds = "1-500";
    bool autopilot = false;  // otherwise the player stays idle
    double seconds = 0;      // 0: until the outcome, up to one game hour
    int jobs = 0;            // 0: one per core
    std::string csv;         // one line per seed
    std::string report;      // SVG of the outcome times
    std::string gameData;
    std::string compare;     // a baseline: a level name, a scene file or the CSV of an earlier run
    double workerSeconds = 120;  // wall-clock cap per match
    uint64_t workerMemoryMiB = 0;  // resident memory cap per match; 0: the default (SimWorkers.h)
};

// "A-B", "N" or lists of them ("1-10,15"): the seeds in the order given. False with `error` set
// for anything else.
bool ParseSeedRange(const std::string& text, std::vector<uint64_t>& seeds, std::string& error);

// Plays the seeds in worker processes (see SimWorkers.h) and prints the counts, the rates and the
// times to the outcome; writes the CSV and the histogram when asked. Returns the exit code.
int RunBalance(const BalanceOptions& options);
