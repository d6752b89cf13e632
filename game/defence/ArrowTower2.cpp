#include "game/defence/ArrowTower2.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/characters/EnemyController.h"
#include "game/characters/HealthBar.h"
#include "game/characters/PlayerMovement.h"
#include "game/economy/Collector.h"

STONEWOOD_COMPONENT(ArrowTower2, "ArrowTower2");

namespace {
constexpr float kFireInterval = 1.0f;
}  // namespace

void ArrowTower2::Describe(TypeBuilder<ArrowTower2>& t) {
    t.Field("hired", &ArrowTower2::hired);
    t.Field("active", &ArrowTower2::active);
    t.Field("teamId", &ArrowTower2::teamId);
    t.Field("health", &ArrowTower2::health);
    t.Field("healthBar", &ArrowTower2::healthBar).Required();
    t.Field("countDownTimer", &ArrowTower2::countDownTimer).Required();
    t.Field("counterObj", &ArrowTower2::counterObj).Required();
    t.Field("_projectilePrefab", &ArrowTower2::_projectilePrefab).Required();
    t.Field("_firingTransform", &ArrowTower2::_firingTransform).Required();
    t.State("_target", &ArrowTower2::_target);
    t.State("m_attackDelay", &ArrowTower2::m_attackDelay);
    t.Field("onDeath", &ArrowTower2::onDeath);
    t.Field("onBeingReset", &ArrowTower2::onBeingReset);
    t.State("_triggerReset", &ArrowTower2::_triggerReset);
    t.State("m_remainedToSpawn", &ArrowTower2::m_remainedToSpawn);
    t.Method("TakeDamage", &ArrowTower2::TakeDamage);
    t.Method("Death", &ArrowTower2::Death);
    t.Method("Hire", &ArrowTower2::Hire);
    t.Method("Dismiss", &ArrowTower2::Dismiss);
    t.Method("Activate", &ArrowTower2::Activate);
    t.Method("Deactivate", &ArrowTower2::Deactivate);
}

bool ArrowTower2::IsEnemy(Collider& other) const {
    Collector* c = other.gameObject()->GetComponent<Collector>();
    return c && c->teamId != teamId;
}

void ArrowTower2::OnTriggerEnter(Collider& other) {
    // The newest enemy in range is the target.
    if (IsEnemy(other)) _target = other.transform();
}

void ArrowTower2::OnTriggerExit(Collider& other) {
    // Any enemy leaving clears the target, even one that was not targeted.
    if (IsEnemy(other)) _target = nullptr;
}

bool ArrowTower2::TargetIsDead() const {
    Collector* c = _target->gameObject()->GetComponent<Collector>();
    if (!c) return false;
    if (c->enemyController && c->enemyController->dead) return true;
    return c->playerController && c->playerController->dead;
}

void ArrowTower2::Update() {
    if (_target && hired) {
        // A dead target freezes the whole step, the restore countdown included.
        if (TargetIsDead()) return;
        if (_firingTransform) _firingTransform->LookAt(_target->position());
        const float now = Time::time();
        // Firing depends on `hired` alone: a destroyed tower that is still hired shoots on.
        if (m_attackDelay < now && _projectilePrefab && _firingTransform) {
            world().Instantiate(*_projectilePrefab, _firingTransform->position(), _firingTransform->rotation());
            world().log.Info("Firing arrow");
            m_attackDelay = now + kFireInterval;
        }
    }

    CountDownToRestore();
}
