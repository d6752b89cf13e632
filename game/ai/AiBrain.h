#pragma once
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "game/ai/AiTasks.h"
#include "game/ai/BehaviourFunctions.h"

class Resource;
class BackPack;

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class AiBrain : public Component {
public:
    static Ref<AiBrain> Instance;

    std::vector<Ref<Resource>> resources;
    std::vector<BehaviourFunctions> functions;
    std::vector<AiTasks> tasks;
    // The task last taken from the front of the list; meaningful only while
    // HasTaskInProgress() is true.
    AiTasks inProgressTask;
    Ref<BackPack> backpack;

    bool HasTaskInProgress() const { return m_hasInProgressTask; }

    void AddNewGatheringTask();
    void AddHighPriorityTask(BehaviourFunctions behaviour);
    void NewTask(bool resetTaskList, BehaviourFunctions behaviourToIgnore);
    void TaskDone();

    void OnEnable() override;

    static void Describe(TypeBuilder<AiBrain>& t);

protected:
    bool m_hasInProgressTask = false;

private:
    float m_timeToChange = 0;
    float m_checkIfAiStuckDelay = 0;
    Vector3 m_lastPosition;
    BehaviourFunctions m_prevFunction = BehaviourFunctions::Build;
};
