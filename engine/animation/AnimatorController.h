#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Arg.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/scene/Asset.h"

// A condition of a transition: a boolean parameter must hold this value.
struct AnimatorCondition {
    std::string parameter;
    int32_t hash = 0;
    bool value = true;
};

// Leaves a state for `to` as soon as every condition holds (and, with an exit time, once the
// state has played that fraction of its length).
struct AnimatorTransition {
    int to = -1;
    std::vector<AnimatorCondition> when;
    float exitTime = -1;  // normalised; < 0: none
};

// At `time` seconds into its state, calls `method` (with `arg`, if any) on every component of
// the animator's object that has it.
struct AnimationEvent {
    float time = 0;
    std::string method;
    Arg arg;
};

struct AnimatorState {
    std::string name;
    int32_t hash = 0;
    float length = 1;   // seconds
    bool loop = false;
    int next = -1;      // state entered when a non-looping state ends; < 0: stay at its end
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimationEvent> events;  // by time
};

// The states, parameters and transitions an Animator plays. In assets.json:
//   "controllers": { "Character": {
//     "parameters": { "Move": false, "Dance": false },
//     "states": {
//       "Idle":   { "length": 1, "loop": true, "transitions": [ { "to": "Run", "when": { "Move": true } } ] },
//       "Run":    { "length": 0.6, "loop": true, "transitions": [ { "to": "Idle", "when": { "Move": false } } ] },
//       "Attack": { "length": 0.8, "next": "Idle", "events": [ { "time": 0.4, "call": "Hit", "arg": 10 } ] } },
//     "anyState": [ { "to": "Dance", "when": { "Dance": true } } ],
//     "default": "Idle" } }
// The first state is the default unless "default" names another. Transitions under "anyState"
// are tested from every state except their own target.
class AnimatorController : public Asset {
public:
    static const char* AssetKind() { return "controllers"; }

    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    std::vector<std::pair<std::string, bool>> parameters;  // name, initial value
    int defaultState = 0;

    int FindState(int32_t hash) const;
    const AnimatorState* State(int index) const {
        return index >= 0 && index < static_cast<int>(states.size()) ? &states[static_cast<size_t>(index)] : nullptr;
    }
    bool HasParameter(int32_t hash) const;

    // Reads one controller entry; nullptr with `error` naming the place on a mistake.
    static std::shared_ptr<AnimatorController> Parse(const std::string& name, const Json& j, std::string& error);
};
