/*
 * Drives the opponent's leader frame by frame: Update reads the match state, heals, asks the brain
 * for work once, then walks and turns toward the target. The brain steers through SetTarget, and
 * TakeDamage reports each accepted hit back to the brain before taking off health. The stopping
 * distance is kept in the navigation agent, from where Movement reads it back. Death, Revive and
 * RevivingProcess form a cycle around the dead flag, and a player's win breaks it by refusing the
 * revival.
 */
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
// Copies the flags so a caller works on one reading. With no ScoreManager they stay false, and
// Update then gets no further than healing.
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

// The strings are lookup keys that must match the animator's own names letter for letter, so
// respelling Minning here alone would give a different hash.
EnemyController::EnemyController()
    : MoveMotion(Animator::StringToHash("Move")),
      MinningMotion(Animator::StringToHash("Minning")),
      CuttingMotion(Animator::StringToHash("Cutting")),
      DanceMotion(Animator::StringToHash("Dance")),
      IdleMotion(Animator::StringToHash("Idle")) {}

void EnemyController::Awake() { m_navmeshAgent = GetComponent<NavMeshAgent>(); }

// Without an agent the distance is dropped and Movement falls back to 0. The next Movement call
// that goes ahead sends the agent to the new target.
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
    // Death is called in every frame after the win and relies on its own guard to act once. The
    // agent is stopped here because the return skips Movement, which otherwise stops a dead
    // leader.
    if (match.won) {
        Death();
        if (m_navmeshAgent) m_navmeshAgent->isStopped = true;
        return;
    }

    Healing();

    if (!match.started || match.won || match.lost) return;

    // The flag is set even when the brain is absent or fails, so the request is not repeated each
    // frame. A target already set puts it off until there is none.
    if (!m_target && !m_startFlag) {
        // A brain that cannot run its task must not stop the leader: the failure is dropped.
        if (auto* brain = GetComponent<AiBrain>()) (void)AiBrain::Attempt([&] { brain->AddNewGatheringTask(); });
        m_startFlag = true;
    }
    Movement();

    // Height is left out so that the leader does not tilt toward a higher or lower target. A
    // leader still waiting for the player already turns.
    if (Transform* target = m_target.get()) {
        const Vector3 own = transform()->position();
        const Vector3 to = target->position();
        const Vector3 along(to.x - own.x, 0, to.z - own.z);
        // Standing on the target gives no direction to face; keep the current heading.
        if (along.sqrMagnitude() > 0) {
            const Quaternion desired = Quaternion::LookRotation(along);
            // At 60 frames per second the factor is about 0.167, so a remaining 90 degrees shrinks
            // by 15 in the first frame and by less in each later one. A frame of 0.1 seconds gives
            // 1, the whole turn at once.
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
    // Undoes the stop set while dead, so a revived leader walks on toward the target it still
    // holds.
    if (agent) agent->isStopped = false;

    bool moving = false;
    if (Transform* target = m_target.get()) {
        const float stop = agent ? agent->stoppingDistance : 0.0f;
        // Measured with height, unlike the turn in Update. At a stopping distance of 2, a target 3
        // away is walked to and one exactly 2 away counts as reached. The destination is renewed
        // each frame, so a moving target is followed.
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
    // A brain that cannot run the attack must not cost the hit: the failure is dropped.
    if (AiBrain* brain = AiBrain::Instance.get())
        (void)AiBrain::Attempt([&] { brain->AddHighPriorityTask(BehaviourFunctions::AttackPlayer); });
    // Comes after the brain has been told, so even the killing hit asks for an attack.
    if (LoseHealth(static_cast<float>(damage))) Death();
}

void EnemyController::SetBodyPartsTrigger(bool trigger) {
    for (auto& part : bodyParts)
        if (part) part->SetTrigger(trigger);
}

void EnemyController::Death() {
    if (dead) return;
    // Set before onDeath fires, so a listener that hits the leader or calls Death again is turned
    // away and no second revival is scheduled.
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

// Only schedules: the leader stays dead until the delay is over. The string must match the name
// registered in Describe.
void EnemyController::Revive() { Invoke("RevivingProcess", respawnTime); }

// The win is checked when the delay ends, since the match can be won while the leader lies dead.
// onBeinRevived comes last, so its listeners meet a living leader with full health, already moved
// and shielded.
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
    t.Field("teamId", &EnemyController::teamId)
        .Doc("Side the leader fights for; hired troops take it over (1 = opponent)");
    t.Field("respawnTime", &EnemyController::respawnTime).Min(0)
        .Doc("Seconds between death and revival at the spawn point; 0 revives at once");
    t.Field("_animator", &EnemyController::_animator).Required()
        .Doc("Animator that plays the leader's walking, death and dance motions");
    t.Field("_teamMaterial", &EnemyController::_teamMaterial)
        .Doc("Side colour put on the troops the leader hires");
    t.State("m_navmeshAgent", &EnemyController::m_navmeshAgent)
        .Doc("Navigation agent on the same object that walks the leader");
    t.State("m_target", &EnemyController::m_target)
        .Doc("Where the leader is walking to now, set by its AI brain; empty before the first task");
    t.Field("_heathSlider", &EnemyController::_heathSlider).Required()
        .Doc("Floating health bar whose slider holds the leader's health and maximum");
    t.State("MoveMotion", &EnemyController::MoveMotion).Doc("Animator hash of the Move flag");
    t.State("MinningMotion", &EnemyController::MinningMotion).Doc("Animator hash of the Minning flag");
    t.State("CuttingMotion", &EnemyController::CuttingMotion).Doc("Animator hash of the Cutting flag");
    t.State("DanceMotion", &EnemyController::DanceMotion).Doc("Animator hash of the Dance flag");
    t.State("IdleMotion", &EnemyController::IdleMotion)
        .Doc("Animator hash of the Idle state played on revival");
    t.Field("DeathMotion", &EnemyController::DeathMotion)
        .Doc("Animator states one of which plays on death; with two or more the last is never picked");
    t.Field("bodyParts", &EnemyController::bodyParts)
        .Doc("Colliders that are triggers while the leader lives and solid while it is dead");
    t.Field("onBeinRevived", &EnemyController::onBeinRevived)
        .Doc("Fired when the leader comes back at its spawn point");
    t.Field("spawnPoint", &EnemyController::spawnPoint).Required()
        .Doc("Where the leader reappears after each death");
    t.Field("onShieldingStarts", &EnemyController::onShieldingStarts)
        .Doc("Fired when the 5-second shield after a revival begins");
    t.Field("onShieldingEnds", &EnemyController::onShieldingEnds)
        .Doc("Fired when the shield after a revival runs out");
    t.State("m_shielded", &EnemyController::m_shielded)
        .Doc("True while the shield after a revival ignores hits");
    t.State("dead", &EnemyController::dead).Doc("True from death until revival");
    t.Field("onTakeDamage", &EnemyController::onTakeDamage).Doc("Fired on every hit that gets through");
    t.Field("onDeath", &EnemyController::onDeath).Doc("Fired when health reaches 0");
    t.State("m_startFlag", &EnemyController::m_startFlag)
        .Doc("True once the first gathering task has been asked of the AI brain");
    t.Field("onHealing", &EnemyController::onHealing)
        .Doc("Fired every frame the leader heals (3 seconds after the last hit, below full health)");
    t.Field("onHealingStops", &EnemyController::onHealingStops)
        .Doc("Fired every frame the leader is not healing: dead or at full health");
    t.State("m_sinceTookDamage", &EnemyController::m_sinceTookDamage)
        .Doc("Seconds left before healing may start again after a hit");

    t.Method("TakeDamage", &EnemyController::TakeDamage);
    t.Method("Death", &EnemyController::Death);
    t.Method("Revive", &EnemyController::Revive);
    t.Method("Shield", &EnemyController::Shield);
    // Registered although private, because Revive reaches it by this name.
    t.Method("RevivingProcess", &EnemyController::RevivingProcess);
    t.Routine("Shielding", &EnemyController::Shielding);
}
STONEWOOD_COMPONENT(EnemyController, "EnemyController");
