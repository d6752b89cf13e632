#include "game/ai/AiBrain.h"

#include "game/economy/BackPack.h"
#include "game/economy/Resource.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
STONEWOOD_COMPONENT(AiBrain, "AiBrain");

Ref<AiBrain> AiBrain::Instance;

void AiBrain::Describe(TypeBuilder<AiBrain>& t) {
    t.Field("resources", &AiBrain::resources);
    t.Field("functions", &AiBrain::functions);
    t.State("tasks", &AiBrain::tasks);
    t.State("inProgressTask", &AiBrain::inProgressTask);
    t.Field("backpack", &AiBrain::backpack);
    t.State("m_timeToChange", &AiBrain::m_timeToChange);
    t.State("m_checkIfAiStuckDelay", &AiBrain::m_checkIfAiStuckDelay);
    t.State("m_lastPosition", &AiBrain::m_lastPosition);
    t.State("m_prevFunction", &AiBrain::m_prevFunction);
    t.Method("AddNewGatheringTask", &AiBrain::AddNewGatheringTask);
    t.Method("TaskDone", &AiBrain::TaskDone);
}

void AiBrain::OnEnable() { Instance = this; }

void AiBrain::AddNewGatheringTask() {}
void AiBrain::AddHighPriorityTask(BehaviourFunctions) {}
void AiBrain::NewTask(bool, BehaviourFunctions) {}
void AiBrain::TaskDone() {}
