#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MatchResult.h"

// What a run of worker matches came to.
struct SimWorkersOutcome {
    std::vector<MatchResult> results;   // in the order of the seeds, when every match played
    std::vector<std::string> failures;  // why matches failed (bad input: only the first, the others repeat it)
    int code = 0;                       // 0; 1 a match failed or the run was interrupted; 2 bad input
    bool interrupted = false;
    size_t done = 0;  // matches finished
};

// The arguments of `stonewood sim` for one seed; its folder is its own, and the sim must write its
// result (--result) to folder/result.json.
using SimWorkerArgs = std::function<std::vector<std::string>(uint64_t seed, const std::filesystem::path& folder)>;

// Plays one match per seed, each in a `stonewood sim` process of this very program, `jobs` at a
// time, with a progress bar on a terminal. Separate processes share no state, so every seed
// plays as it would alone. An interrupt (Ctrl-C, kill) stops the workers; their folders go in
// any case.
SimWorkersOutcome RunSimWorkers(const std::vector<uint64_t>& seeds, size_t jobs, const SimWorkerArgs& argsFor);
