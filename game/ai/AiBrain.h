#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "game/ai/AiTasks.h"
#include "game/ai/BehaviourFunctions.h"

class BackPack;
class Building;
class EnemyController;
class Resource;

// Raised when a behaviour needs a scene object that is not there: no catapult, no player
// character, no leader, no backpack, an empty entry in one of the lists. It ends the operation
// that met it and travels up inside the brain. It leaves the brain in one of two ways only: as
// an AiOutcome from AiBrain::Attempt (every caller in game code), or, for a method called by
// name from level data, through the engine's contained-call report in the game log.
class AiBrainFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a brain operation came to: `failure` is empty when it went through, else the reason.
struct AiOutcome {
    std::string failure;
    bool ok() const { return failure.empty(); }
};

// The opponent's task list. The front task is the one in progress; running it mostly means
// handing the leader (EnemyController on the same object) a target and a stopping distance.
// Tasks come from random draws over `functions`, a gathering task at start, gathering tasks that
// building and buying push in front when materials are short, attacks on the player pushed on
// every hit on the leader, and attacks on buildings pushed by the progress race. A 7-second
// timer and an 8-second stuck check keep the AI from settling.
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
    std::vector<Ref<Building>> playerBuildings;

    bool HasTaskInProgress() const { return m_hasInProgressTask; }

    // Runs `op` (calls on a brain) and hands back what it came to; no AiBrainFailure gets past
    // it. The brain's own absorbing steps and every component that calls into a brain use it,
    // and each says in place what a failure means for it.
    template <class F>
    [[nodiscard]] static AiOutcome Attempt(F&& op) {
        try {
            op();
            return {};
        } catch (const AiBrainFailure& failure) {
            return {failure.what()};
        }
    }

    // Every one of these may throw AiBrainFailure; call them through Attempt.
    void AddNewGatheringTask();
    void AddHighPriorityTask(BehaviourFunctions behaviour);
    // `behaviourToIgnore` is accepted for the callers' sake and not used.
    void NewTask(bool resetTaskList, BehaviourFunctions behaviourToIgnore);
    void TaskDone();
    void ManagingTasks();

    void Build();
    void GatherStone();
    void GatherWood();
    void GatherGold();
    void AttackPlayerBuildings();
    void AttackPlayerTroops() {}
    void GatherCrow() {}

    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<AiBrain>& t);

protected:
    bool m_hasInProgressTask = false;

private:
    void Gather(BehaviourFunctions kind, float stoppingDistance, bool drawAfterTargeting);
    void HireCatapult();
    void AttackPlayer();
    void PushTask(BehaviourFunctions behaviour, bool front);
    EnemyController& Leader() const;
    BackPack& Pack() const;
    void DrawAfresh() { NewTask(true, BehaviourFunctions::Build); }

    Ref<EnemyController> m_controller;
    std::vector<Ref<Building>> _buildings;
    Ref<Building> m_targetedBuilding;

    static const float StopDistance_GatherSton;
    static const float StopDistance_GatherWood;
    static const float StopDistance_Attack;
    static const float StopDistance_AttackingBuilding;

    float m_timeToChange = 0;
    float m_checkIfAiStuckDelay = 0;
    Vector3 m_lastPosition;
    BehaviourFunctions m_prevFunction = BehaviourFunctions::Build;

    uint64_t m_nextTaskId = 1;
    int m_drawDepth = 0;  // nesting of NewTask through behaviours that draw again
};
