#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Asset.h"
#include "engine/scene/EventHook.h"
#include "engine/ui/Material.h"
#include "game/characters/CharacterHealth.h"

class Animator;
class Collider;
class NavMeshAgent;
class Transform;

// The opponent's leader. The AI brain on the same object picks its targets with SetTarget; the
// leader walks there over the navigation mesh, faces the target, heals, takes hits, dies and
// revives. It waits for the match to start and for the player to move; when the player wins it
// dies for good, when the player loses it dances.
class EnemyController : public CharacterHealth {
public:
    EnemyController();

    int teamId = 1;
    float respawnTime = 0;
    Ref<Animator> _animator;
    AssetRef<Material> _teamMaterial;
    // Animator hashes, computed once per instance.
    int32_t MoveMotion;
    int32_t MinningMotion;
    int32_t CuttingMotion;
    int32_t DanceMotion;
    int32_t IdleMotion;
    std::vector<std::string> DeathMotion;
    // Trigger volumes while the leader lives, solid while it is dead.
    std::vector<Ref<Collider>> bodyParts;
    EventHook onBeinRevived;
    Ref<Transform> spawnPoint;
    EventHook onDeath;

    void SetTarget(Transform* target, float stoppingDistance);
    void TakeDamage(int damage);
    void Death();
    void Revive();

    void Awake() override;
    void Update() override;

    static void Describe(TypeBuilder<EnemyController>& t);

private:
    void RevivingProcess();
    void Movement();
    void SetBodyPartsTrigger(bool trigger);

    Ref<NavMeshAgent> m_navmeshAgent;
    Ref<Transform> m_target;
    bool m_startFlag = false;
};
