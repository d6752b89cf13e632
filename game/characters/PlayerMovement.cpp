#include "game/characters/PlayerMovement.h"

#include "engine/scene/GameObject.h"
#include "game/economy/CollectingSensor.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
STONEWOOD_COMPONENT(PlayerMovement, "PlayerMovement");

Ref<PlayerMovement> PlayerMovement::Instance;

void PlayerMovement::Describe(TypeBuilder<PlayerMovement>& t) {
    t.Field("startingMotionCamera", &PlayerMovement::startingMotionCamera);
    t.State("moved", &PlayerMovement::moved);
    t.Field("ignorePlayerMovementToStartingTheGame", &PlayerMovement::ignorePlayerMovementToStartingTheGame);
    t.Field("teamId", &PlayerMovement::teamId);
    t.Field("respawnTimerObject", &PlayerMovement::respawnTimerObject);
    t.Field("respawnTime", &PlayerMovement::respawnTime);
    t.State("remainRespawn", &PlayerMovement::remainRespawn);
    t.Field("onHealing", &PlayerMovement::onHealing);
    t.Field("onHealingStops", &PlayerMovement::onHealingStops);
    t.State("m_sinceTookDamage", &PlayerMovement::m_sinceTookDamage);
    t.Field("_rotationOffset", &PlayerMovement::_rotationOffset);
    t.Field("_movementSpeed", &PlayerMovement::_movementSpeed);
    t.Field("_collectingSensor", &PlayerMovement::_collectingSensor);
    t.Field("shield", &PlayerMovement::shield);
    t.Field("DeathMotion", &PlayerMovement::DeathMotion);
    t.Field("onStart", &PlayerMovement::onStart);
    t.Field("onTakeDamage", &PlayerMovement::onTakeDamage);
    t.Field("onBeinRevived", &PlayerMovement::onBeinRevived);
    t.Field("spawnPoint", &PlayerMovement::spawnPoint);
    t.State("m_startPose", &PlayerMovement::m_startPose);
    t.State("m_activated", &PlayerMovement::m_activated);
    t.State("m_deactivated", &PlayerMovement::m_deactivated);
    t.State("dead", &PlayerMovement::dead);
    t.Field("onDeath", &PlayerMovement::onDeath);
    t.State("m_startFlag", &PlayerMovement::m_startFlag);
    t.Field("onShieldingStarts", &PlayerMovement::onShieldingStarts);
    t.Field("onShieldingEnds", &PlayerMovement::onShieldingEnds);
    t.State("m_shielded", &PlayerMovement::m_shielded);
    t.Method("TakeDamage", &PlayerMovement::TakeDamage);
}

void PlayerMovement::OnEnable() { Instance = this; }

void PlayerMovement::TakeDamage(int) {}
