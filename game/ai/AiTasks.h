#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "game/ai/BehaviourFunctions.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
struct AiTasks {
    bool done = false;
    BehaviourFunctions behaviourFunctions = BehaviourFunctions::Build;

    static const char* TypeName() { return "AiTasks"; }
    static void Describe(TypeBuilder<AiTasks>& t) {
        t.Field("done", &AiTasks::done);
        t.Field("behaviourFunctions", &AiTasks::behaviourFunctions);
    }
};
