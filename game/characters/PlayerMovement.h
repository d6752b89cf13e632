#pragma once
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

class CollectingSensor;
class GameObject;
class Transform;

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class PlayerMovement : public Component {
public:
    static Ref<PlayerMovement> Instance;

    Ref<GameObject> startingMotionCamera;
    bool moved = false;
    bool ignorePlayerMovementToStartingTheGame = false;
    int teamId = 0;
    Ref<GameObject> respawnTimerObject;
    float respawnTime = 0;
    float remainRespawn = 0;
    EventHook onHealing;
    EventHook onHealingStops;
    Vector3 _rotationOffset;
    Ref<CollectingSensor> _collectingSensor;
    int shield = 0;
    std::vector<std::string> DeathMotion;
    EventHook onTakeDamage;
    EventHook onBeinRevived;
    Ref<Transform> spawnPoint;
    bool dead = false;
    EventHook onDeath;
    EventHook onShieldingStarts;
    EventHook onShieldingEnds;

    void TakeDamage(int damage);

    void OnEnable() override;

    static void Describe(TypeBuilder<PlayerMovement>& t);

private:
    float m_sinceTookDamage = 0;
    float _movementSpeed = 0;
    EventHook onStart;
    Vector3 m_startPose;
    bool m_activated = false;
    bool m_deactivated = false;
    bool m_startFlag = false;
    bool m_shielded = false;
};
