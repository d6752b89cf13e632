#include "game/defence/ArrowTower2.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/characters/HealthBar.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
STONEWOOD_COMPONENT(ArrowTower2, "ArrowTower2");

void ArrowTower2::Describe(TypeBuilder<ArrowTower2>& t) {
    t.Field("hired", &ArrowTower2::hired);
    t.Field("active", &ArrowTower2::active);
    t.Field("teamId", &ArrowTower2::teamId);
    t.Field("health", &ArrowTower2::health);
    t.Field("healthBar", &ArrowTower2::healthBar);
    t.Field("countDownTimer", &ArrowTower2::countDownTimer);
    t.Field("counterObj", &ArrowTower2::counterObj);
    t.Field("_projectilePrefab", &ArrowTower2::_projectilePrefab);
    t.Field("_firingTransform", &ArrowTower2::_firingTransform);
    t.State("_target", &ArrowTower2::_target);
    t.State("m_attackDelay", &ArrowTower2::m_attackDelay);
    t.Field("onDeath", &ArrowTower2::onDeath);
    t.Field("onBeingReset", &ArrowTower2::onBeingReset);
    t.State("_triggerReset", &ArrowTower2::_triggerReset);
    t.State("m_remainedToSpawn", &ArrowTower2::m_remainedToSpawn);
    t.Method("TakeDamage", &ArrowTower2::TakeDamage);
}

void ArrowTower2::TakeDamage(int damageValue) { health -= damageValue; }
