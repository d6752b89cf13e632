#include "game/characters/EnemyController.h"

#include "engine/animation/Animator.h"
#include "engine/core/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ai/AiBrain.h"
#include "game/ai/BehaviourFunctions.h"
#include "game/characters/PlayerMovement.h"
#include "game/match/ScoreManager.h"

namespace {
constexpr float kTurnRate = 10.0f;  // slerp factor per second toward the target

struct MatchState {
    bool started = false, won = false, lost = false;
};
MatchState Match() {
    MatchState m;
    if (ScoreManager* s = ScoreManager::Instance.get()) {
        m.started = s->started;
        m.won = s->won;
        m.lost = s->lost;
    }
    return m;
}
}  // namespace

EnemyController::EnemyController()
    : MoveMotion(Animator::StringToHash("Move")),
      MinningMotion(Animator::StringToHash("Minning")),
      CuttingMotion(Animator::StringToHash("Cutting")),
      DanceMotion(Animator::StringToHash("Dance")),
      IdleMotion(Animator::StringToHash("Idle")) {}

void EnemyController::Awake() { m_navmeshAgent = GetComponent<NavMeshAgent>(); }

void EnemyController::SetTarget(Transform* target, float stoppingDistance) {
    if (m_navmeshAgent) m_navmeshAgent->stoppingDistance = stoppingDistance;
    m_target = target;
}

void EnemyController::Update() {
    const MatchState match = Match();
    if (match.lost) {
        if (_animator) _animator->SetBool("Dance", true);
        if (m_navmeshAgent) m_navmeshAgent->isStopped = true;
    }
    if (match.won) {
        Death();
        if (m_navmeshAgent) m_navmeshAgent->isStopped = true;
        return;
    }

    Healing();

    if (!match.started || match.won || match.lost) return;

    if (!m_target && !m_startFlag) {
        // A brain that cannot run its task (see AiBrainFailure) must not stop the leader.
        if (auto* brain = GetComponent<AiBrain>()) try {
                brain->AddNewGatheringTask();
            } catch (const AiBrainFailure&) {
            }
        m_startFlag = true;
    }
    Movement();

    if (Transform* target = m_target.get()) {
        const Vector3 own = transform()->position();
        const Vector3 to = target->position();
        const Vector3 along(to.x - own.x, 0, to.z - own.z);
        // Standing on the target gives no direction to face; keep the current heading.
        if (along.sqrMagnitude() > 0) {
            const Quaternion desired = Quaternion::LookRotation(along);
            transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), desired, Time::deltaTime() * kTurnRate));
        }
    }
}

void EnemyController::Movement() {
    if (Match().won) return;
    if (PlayerMovement::Instance && !PlayerMovement::Instance->moved) return;  // waits for the player
    NavMeshAgent* agent = m_navmeshAgent.get();
    if (dead) {
        if (agent) agent->isStopped = true;
        return;
    }
    if (agent) agent->isStopped = false;

    bool moving = false;
    if (Transform* target = m_target.get()) {
        const float stop = agent ? agent->stoppingDistance : 0.0f;
        if (Vector3::Distance(transform()->position(), target->position()) > stop) {
            if (agent) agent->SetDestination(target->position());
            moving = true;
        } else if (agent) {
            agent->SetVelocity(Vector3::zero());
        }
    }
    if (_animator) _animator->SetBool(MoveMotion, moving);
}

void EnemyController::TakeDamage(int damage) {
    if (m_shielded || dead) return;
    // A brain that cannot run the attack (see AiBrainFailure) must not cost the hit.
    if (AiBrain::Instance) try {
            AiBrain::Instance->AddHighPriorityTask(BehaviourFunctions::AttackPlayer);
        } catch (const AiBrainFailure&) {
        }
    if (LoseHealth(static_cast<float>(damage))) Death();
}

void EnemyController::SetBodyPartsTrigger(bool trigger) {
    for (auto& part : bodyParts)
        if (part) part->isTrigger = trigger;
}

void EnemyController::Death() {
    if (dead) return;
    dead = true;
    if (_animator && !DeathMotion.empty()) {
        // The last name is never drawn when there are two or more.
        const int i = Random::Range(0, static_cast<int>(DeathMotion.size()) - 1);
        _animator->Play(DeathMotion[static_cast<size_t>(i)]);
    }
    onDeath.Invoke();
    SetBodyPartsTrigger(false);
    Revive();
}

void EnemyController::Revive() { Invoke("RevivingProcess", respawnTime); }

void EnemyController::RevivingProcess() {
    if (Match().won) return;  // after the player's win the leader stays dead
    SetBodyPartsTrigger(true);
    if (spawnPoint) transform()->SetPosition(spawnPoint->position());
    if (_animator) _animator->Play(IdleMotion);
    SetHealth(MaxHealth());
    dead = false;
    Shield();
    onBeinRevived.Invoke();
}

void EnemyController::Describe(TypeBuilder<EnemyController>& t) {
    t.Field("teamId", &EnemyController::teamId);
    t.Field("respawnTime", &EnemyController::respawnTime).Min(0);
    t.Field("_animator", &EnemyController::_animator).Required();
    t.Field("_teamMaterial", &EnemyController::_teamMaterial);
    t.State("m_navmeshAgent", &EnemyController::m_navmeshAgent);
    t.State("m_target", &EnemyController::m_target);
    t.Field("_heathSlider", &EnemyController::_heathSlider).Required();
    t.State("MoveMotion", &EnemyController::MoveMotion);
    t.State("MinningMotion", &EnemyController::MinningMotion);
    t.State("CuttingMotion", &EnemyController::CuttingMotion);
    t.State("DanceMotion", &EnemyController::DanceMotion);
    t.State("IdleMotion", &EnemyController::IdleMotion);
    t.Field("DeathMotion", &EnemyController::DeathMotion);
    t.Field("bodyParts", &EnemyController::bodyParts);
    t.Field("onBeinRevived", &EnemyController::onBeinRevived);
    t.Field("spawnPoint", &EnemyController::spawnPoint).Required();
    t.Field("onShieldingStarts", &EnemyController::onShieldingStarts);
    t.Field("onShieldingEnds", &EnemyController::onShieldingEnds);
    t.State("m_shielded", &EnemyController::m_shielded);
    t.State("dead", &EnemyController::dead);
    t.Field("onTakeDamage", &EnemyController::onTakeDamage);
    t.Field("onDeath", &EnemyController::onDeath);
    t.State("m_startFlag", &EnemyController::m_startFlag);
    t.Field("onHealing", &EnemyController::onHealing);
    t.Field("onHealingStops", &EnemyController::onHealingStops);
    t.State("m_sinceTookDamage", &EnemyController::m_sinceTookDamage);

    t.Method("TakeDamage", &EnemyController::TakeDamage);
    t.Method("Death", &EnemyController::Death);
    t.Method("Revive", &EnemyController::Revive);
    t.Method("Shield", &EnemyController::Shield);
    t.Method("RevivingProcess", &EnemyController::RevivingProcess);
    t.Routine("Shielding", &EnemyController::Shielding);
}
STONEWOOD_COMPONENT(EnemyController, "EnemyController");
