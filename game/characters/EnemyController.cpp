#include "game/characters/EnemyController.h"

#include "engine/scene/GameObject.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
STONEWOOD_COMPONENT(EnemyController, "EnemyController");

void EnemyController::Describe(TypeBuilder<EnemyController>& t) {
    t.Field("teamId", &EnemyController::teamId);
    t.Field("respawnTime", &EnemyController::respawnTime);
    t.State("m_target", &EnemyController::m_target);
    t.Field("DeathMotion", &EnemyController::DeathMotion);
    t.Field("onBeinRevived", &EnemyController::onBeinRevived);
    t.Field("spawnPoint", &EnemyController::spawnPoint);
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
}

void EnemyController::SetTarget(Transform* target, float) { m_target = target; }
void EnemyController::TakeDamage(int) {}
