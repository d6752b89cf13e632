#include "game/ai/AiBrain.h"

#include <algorithm>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/Building.h"
#include "game/defence/Catapult.h"
#include "game/economy/BackPack.h"
#include "game/economy/Resource.h"
#include "game/match/ScoreManager.h"

STONEWOOD_COMPONENT(AiBrain, "AiBrain");

Ref<AiBrain> AiBrain::Instance;

const float AiBrain::StopDistance_GatherSton = 1.1f;
const float AiBrain::StopDistance_GatherWood = 0.5f;
const float AiBrain::StopDistance_Attack = 0.35f;
const float AiBrain::StopDistance_AttackingBuilding = 1.5f;

namespace {
constexpr int kMaxDraws = 100;
constexpr float kRedrawInterval = 7.0f;
constexpr float kStuckCheckInterval = 8.0f;
constexpr float kStuckDistance = 7.5f;
constexpr int kIndexNeedingDeadPlayer = 9;
constexpr int kGoldForCatapult = 80;
// Behaviours that draw again from inside a draw (gold, a missing node, an owned catapult) can
// chain without end on some menus; past this depth the draw counts as failed instead of
// overflowing the stack.
constexpr int kMaxDrawDepth = 64;

bool IsGathering(BehaviourFunctions b) {
    return b == BehaviourFunctions::GatheringStone || b == BehaviourFunctions::GatheringGold ||
           b == BehaviourFunctions::GatheringWood;
}

ResourceType KindOf(BehaviourFunctions b) {
    switch (b) {
        case BehaviourFunctions::GatheringGold: return ResourceType::Gold;
        case BehaviourFunctions::GatheringWood: return ResourceType::Wood;
        default: return ResourceType::Stone;
    }
}

// The current stage of a building; a building without stages cannot be read.
PurchaseAble& StageOf(Building& b) {
    PurchaseAble* u = b.CurrentUpgrade();
    if (!u) throw AiBrainFailure("building \"" + b.gameObject()->Path() + "\" has no stages");
    return *u;
}

template <class T>
T& Entry(const Ref<T>& ref, const char* list) {
    if (!ref) throw AiBrainFailure(std::string("an entry of ") + list + " is missing");
    return *ref;
}
}  // namespace

void AiBrain::Describe(TypeBuilder<AiBrain>& t) {
    t.Field("resources", &AiBrain::resources)
        .Doc("resource nodes the AI may gather, in order of preference; exhausted nodes leave the list until they reset");
    t.Field("functions", &AiBrain::functions).Doc("behaviours for random draws; the last entry is never drawn");
    t.State("tasks", &AiBrain::tasks).Doc("the task list; the front task runs");
    t.State("inProgressTask", &AiBrain::inProgressTask).Doc("the task last taken from the front of the list");
    t.Field("backpack", &AiBrain::backpack).Doc("the enemy leader's backpack");
    t.Field("playerBuildings", &AiBrain::playerBuildings)
        .Doc("the player's buildings, in the order the AI attacks them");
    t.State("m_controller", &AiBrain::m_controller).Doc("the enemy leader on the same object");
    t.Field("_buildings", &AiBrain::_buildings).Doc("the AI's own buildings, in the order it builds them");
    t.State("m_targetedBuilding", &AiBrain::m_targetedBuilding).Doc("building chosen by the last Build, or none");
    t.State("m_timeToChange", &AiBrain::m_timeToChange).Doc("seconds left until the periodic fresh draw");
    t.State("m_checkIfAiStuckDelay", &AiBrain::m_checkIfAiStuckDelay)
        .Doc("game-clock time (seconds) of the next stuck check");
    t.State("m_lastPosition", &AiBrain::m_lastPosition).Doc("the brain's position at the last stuck check");
    t.State("m_prevFunction", &AiBrain::m_prevFunction).Doc("behaviour in progress when the last draw began");
    // The draw never picks the last entry, so a menu needs two to offer anything.
    t.Check("functions", [](const AiBrain& b) -> std::string {
        if (b.functions.size() >= 2) return "";
        return "needs at least two entries (the last one is never drawn), got " + std::to_string(b.functions.size());
    });
    t.Method("AddNewGatheringTask", &AiBrain::AddNewGatheringTask);
    t.Method("AddHighPriorityTask", &AiBrain::AddHighPriorityTask);
    t.Method("TaskDone", &AiBrain::TaskDone);
    t.Method("ManagingTasks", &AiBrain::ManagingTasks);
    t.Method("Build", &AiBrain::Build);
    t.Method("GatherStone", &AiBrain::GatherStone);
    t.Method("GatherWood", &AiBrain::GatherWood);
    t.Method("GatherGold", &AiBrain::GatherGold);
    t.Method("AttackPlayerBuildings", &AiBrain::AttackPlayerBuildings);
    t.Method("AttackPlayerTroops", &AiBrain::AttackPlayerTroops);
    t.Method("GatherCrow", &AiBrain::GatherCrow);
}

void AiBrain::OnEnable() { Instance = this; }

void AiBrain::Start() {
    m_controller = GetComponent<EnemyController>();
    // Nobody above the engine's start step could take a failure; the brain simply starts
    // without a task and the timers draw one later.
    (void)Attempt([&] { AddNewGatheringTask(); });
}

EnemyController& AiBrain::Leader() const {
    if (!m_controller) throw AiBrainFailure("no EnemyController beside the AiBrain");
    return *m_controller;
}

BackPack& AiBrain::Pack() const {
    if (!backpack) throw AiBrainFailure("no backpack");
    return *backpack;
}

void AiBrain::PushTask(BehaviourFunctions behaviour, bool front) {
    AiTasks task;
    task.behaviourFunctions = behaviour;
    task.id = m_nextTaskId++;
    if (front)
        tasks.insert(tasks.begin(), task);
    else
        tasks.push_back(task);
}

void AiBrain::AddNewGatheringTask() {
    if (resources.empty()) return;
    // [1, 3): stone or gold, never wood.
    PushTask(static_cast<BehaviourFunctions>(Random::Range(1, 3)), false);
    ManagingTasks();
}

void AiBrain::AddHighPriorityTask(BehaviourFunctions behaviour) {
    if (IsGathering(behaviour) && resources.empty()) return;
    PushTask(behaviour, true);
    ManagingTasks();
}

void AiBrain::NewTask(bool resetTaskList, BehaviourFunctions /*behaviourToIgnore*/) {
    if (m_hasInProgressTask) m_prevFunction = inProgressTask.behaviourFunctions;
    if (resetTaskList) tasks.clear();
    m_hasInProgressTask = false;

    if (m_drawDepth >= kMaxDrawDepth) throw AiBrainFailure("draws keep leading to further draws");
    struct Depth {
        int& d;
        explicit Depth(int& v) : d(v) { ++d; }
        ~Depth() { --d; }
    } depth(m_drawDepth);

    const int n = static_cast<int>(functions.size());
    int i = 0;
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        // The upper bound is excluded, so the last entry of the menu is never drawn.
        i = Random::Range(0, n - 1);
        if (i == static_cast<int>(m_prevFunction)) continue;
        if (i != kIndexNeedingDeadPlayer) break;
        PlayerMovement* player = PlayerMovement::Instance.get();
        if (!player) throw AiBrainFailure("no player character");
        if (player->dead) continue;
        // Index 9 with the player alive: no task this time; the leader keeps its last target.
        return;
    }
    if (i < 0 || i >= n) throw AiBrainFailure("the functions menu is empty");
    PushTask(functions[static_cast<size_t>(i)], false);
    ManagingTasks();
}

void AiBrain::TaskDone() {
    bool drew = false;
    if (m_hasInProgressTask) {
        inProgressTask.done = true;
        const uint64_t id = inProgressTask.id;
        auto it = std::find_if(tasks.begin(), tasks.end(), [id](const AiTasks& t) { return t.id == id; });
        if (it != tasks.end()) tasks.erase(it);
        // The finished behaviour becomes the previous one and is not drawn at once.
        drew = Attempt([&] { DrawAfresh(); }).ok();
    }
    // Without a task in progress, or after a failed draw: draw behind what is left. A failure
    // here goes to the caller.
    if (!drew) NewTask(false, BehaviourFunctions::Build);
}

void AiBrain::ManagingTasks() {
    if (tasks.empty()) return;
    inProgressTask = tasks.front();
    m_hasInProgressTask = true;
    if (inProgressTask.done) return;
    switch (inProgressTask.behaviourFunctions) {
        case BehaviourFunctions::Build: Build(); break;
        case BehaviourFunctions::GatheringStone: GatherStone(); break;
        case BehaviourFunctions::GatheringGold: GatherGold(); break;
        case BehaviourFunctions::GatheringWood: GatherWood(); break;
        case BehaviourFunctions::AttackPlayerBuildings: AttackPlayerBuildings(); break;
        case BehaviourFunctions::HireCatapult: HireCatapult(); break;
        case BehaviourFunctions::AttackPlayer: AttackPlayer(); break;
        case BehaviourFunctions::AttackPlayerTroops:
        case BehaviourFunctions::BuySword:
        case BehaviourFunctions::Escape: break;
    }
}

void AiBrain::Build() {
    m_targetedBuilding = nullptr;
    for (const Ref<Building>& ref : _buildings) {
        Building& b = Entry(ref, "_buildings");
        if (!StageOf(b).done) {
            m_targetedBuilding = &b;
            break;
        }
    }
    // Everything built: the task stays in progress and the leader keeps its target.
    if (!m_targetedBuilding) return;

    Building& building = *m_targetedBuilding;
    const PurchaseAble& u = StageOf(building);
    BackPack& pack = Pack();
    if (pack.stones < u.requiredStone - u.recievedStones) {
        AddHighPriorityTask(BehaviourFunctions::GatheringStone);
    } else if (pack.woods < u.requiredWood - u.recievedWoods) {
        AddHighPriorityTask(BehaviourFunctions::GatheringWood);
    } else {
        // The building takes the materials and reports TaskDone when the stage is complete.
        Leader().SetTarget(building.transform(), StopDistance_GatherWood);
    }
}

void AiBrain::Gather(BehaviourFunctions kind, float stoppingDistance, bool drawAfterTargeting) {
    Resource* node = nullptr;
    for (const Ref<Resource>& ref : resources) {
        Resource& r = Entry(ref, "resources");
        if (r.resourceType == KindOf(kind) && r.active) {
            node = &r;
            break;
        }
    }
    if (!node) {
        DrawAfresh();
        return;
    }
    Leader().SetTarget(node->transform(), stoppingDistance);
    if (drawAfterTargeting) DrawAfresh();
}

void AiBrain::GatherStone() { Gather(BehaviourFunctions::GatheringStone, StopDistance_GatherSton, false); }
void AiBrain::GatherWood() { Gather(BehaviourFunctions::GatheringWood, StopDistance_GatherWood, false); }
// The gold task gives way to a fresh draw at once; the leader walks toward the vein only until
// the next task sets another target.
void AiBrain::GatherGold() { Gather(BehaviourFunctions::GatheringGold, StopDistance_GatherSton, true); }

void AiBrain::AttackPlayerBuildings() {
    for (const Ref<Building>& ref : playerBuildings) {
        Building& b = Entry(ref, "playerBuildings");
        if (StageOf(b).done) {
            // The leader's gathering sensor does the hitting.
            Leader().SetTarget(b.transform(), StopDistance_AttackingBuilding);
            return;
        }
    }
    DrawAfresh();
}

void AiBrain::HireCatapult() {
    if (Pack().golds <= kGoldForCatapult) {
        AddHighPriorityTask(BehaviourFunctions::GatheringGold);
        return;
    }
    Catapult* catapult = FindObjectOfType<Catapult>();
    if (!catapult) throw AiBrainFailure("no catapult in the level");
    if (catapult->active && catapult->teamId == Leader().teamId) {
        DrawAfresh();
        return;
    }
    // An unowned catapult is bought in its zone; a player's one is hit by the leader's sensor.
    Leader().SetTarget(catapult->transform(), StopDistance_GatherWood);
}

void AiBrain::AttackPlayer() {
    PlayerMovement* player = FindObjectOfType<PlayerMovement>();
    if (!player) throw AiBrainFailure("no player character");
    Leader().SetTarget(player->transform(), StopDistance_Attack);
}

void AiBrain::Update() {
    ScoreManager* match = ScoreManager::Instance.get();
    // A lost match does not stop the brain.
    if (!match || match->won || !match->started) return;

    const float now = Time::time();
    m_timeToChange -= Time::deltaTime();

    if (m_checkIfAiStuckDelay < now) {
        const Vector3 here = transform()->position();
        if (Vector3::Distance(here, m_lastPosition) <= kStuckDistance) {
            // Not absorbed: a failed draw leaves the check due, so it runs again next frame.
            if (!Attempt([&] { DrawAfresh(); }).ok()) return;
        }
        m_lastPosition = here;
        m_checkIfAiStuckDelay = now + kStuckCheckInterval;
    }

    if (m_timeToChange <= 0) {
        AiOutcome drawn;
        if (!m_hasInProgressTask) {
            drawn = Attempt([&] { DrawAfresh(); });
        } else if (inProgressTask.behaviourFunctions != BehaviourFunctions::AttackPlayerBuildings) {
            // A failed draw is tried once more at once.
            drawn = Attempt([&] { DrawAfresh(); });
            if (!drawn.ok()) drawn = Attempt([&] { DrawAfresh(); });
        }
        // After a failure the timer stays due and the next frame tries again.
        if (!drawn.ok()) return;
        m_timeToChange = kRedrawInterval;
    }
}
