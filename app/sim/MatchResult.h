#pragma once
#include <cstdint>
#include <string>

#include "app/sim/MatchWatch.h"
#include "engine/reflect/FieldCodec.h"

// One headless match as `balance` counts it, passed from a worker `sim` as one JSON object.
struct MatchResult {
    uint64_t seed = 0;
    std::string outcome = "undecided";  // "won", "lost" or "undecided"; a worker that died: "crashed" or "timeout"
    double time = -1;                   // game time of the outcome; -1 while undecided
    MatchFigures figures;
    std::string reason;                 // why a worker crashed or timed out (not part of the JSON)

    Json ToJson() const;
    // False (and `error` set) when the object is not one of ours.
    static bool FromJson(const Json& j, MatchResult& out, std::string& error);
};
