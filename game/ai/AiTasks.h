#pragma once
#include <cstdint>

#include "engine/reflect/TypeBuilder.h"
#include "game/ai/BehaviourFunctions.h"

// One entry of the AI's task list. Priority is position: the front task runs.
struct AiTasks {
    bool done = false;
    BehaviourFunctions behaviourFunctions = BehaviourFunctions::Build;
    // Tells two tasks with the same behaviour apart, so the brain can find the one in progress
    // in its list. Not level data.
    uint64_t id = 0;

    static const char* TypeName() { return "AiTasks"; }
    static void Describe(TypeBuilder<AiTasks>& t) {
        t.Field("done", &AiTasks::done).Doc("the task is finished");
        t.Field("behaviourFunctions", &AiTasks::behaviourFunctions).Doc("the behaviour the task runs");
    }
};
