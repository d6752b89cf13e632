#pragma once
#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

class Transform;

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class EnemyController : public Component {
public:
    int teamId = 1;
    float respawnTime = 0;
    std::vector<std::string> DeathMotion;
    EventHook onBeinRevived;
    Ref<Transform> spawnPoint;
    EventHook onShieldingStarts;
    EventHook onShieldingEnds;
    bool dead = false;
    EventHook onTakeDamage;
    EventHook onDeath;
    EventHook onHealing;
    EventHook onHealingStops;

    void SetTarget(Transform* target, float stoppingDistance);
    void TakeDamage(int damage);

    static void Describe(TypeBuilder<EnemyController>& t);

private:
    Ref<Transform> m_target;
    bool m_shielded = false;
    bool m_startFlag = false;
    float m_sinceTookDamage = 0;
};
