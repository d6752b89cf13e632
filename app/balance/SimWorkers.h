#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/sim/MatchResult.h"

// What a run of worker matches came to.
struct SimWorkersOutcome {
    // In the order of the seeds. A worker that died, failed or passed a cap is a result of its
    // own: outcome "crashed" or "timeout", with its reason; the others stand.
    std::vector<MatchResult> results;
    std::vector<std::string> failures;  // why matches failed (bad input: only the first, the others repeat it)
    int code = 0;                       // 0 (also with crashed matches); 1 the run could not go on or was interrupted; 2 bad input
    bool interrupted = false;
    size_t done = 0;     // matches finished
    size_t crashed = 0;  // of them, crashed or timed out
};

// What one worker may take. A worker past a cap is killed and counted as "timeout" (wall-clock
// time) or "crashed" (memory).
struct SimWorkerLimits {
    double seconds = 120;   // wall-clock seconds per match (a game hour takes a few)
    uint64_t memoryMiB = 0;  // resident memory; 0: DefaultWorkerMemoryMiB(jobs)
    std::string program;    // the worker program; empty: this very program
};

// The memory a worker may use by default: three quarters of the machine's memory shared by the
// workers running at once, at most 2 GiB (a match needs some 20 MiB): with one worker per core
// the machine keeps a quarter of its memory whatever the workers do.
uint64_t DefaultWorkerMemoryMiB(size_t jobs);

// The arguments of `stonewood sim` for one seed; its folder is its own, and the sim must write its
// result (--result) to folder/result.json.
using SimWorkerArgs = std::function<std::vector<std::string>(uint64_t seed, const std::filesystem::path& folder)>;

// Plays one match per seed, each in a `stonewood sim` process of this very program, `jobs` at a
// time, with a progress bar on a terminal. Separate processes share no state, so every seed
// plays as it would alone. An interrupt (Ctrl-C, kill) stops the workers; their folders go in
// any case.
SimWorkersOutcome RunSimWorkers(const std::vector<uint64_t>& seeds, size_t jobs, const SimWorkerArgs& argsFor,
                                const SimWorkerLimits& limits = {});
