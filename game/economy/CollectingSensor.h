#pragma once
#include "engine/core/Hash.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class Animator;
class ArrowTower2;
class BoxCollider;
class Building;
class Catapult;
class Collector;
class GameObject;
class Resource;
class ToolManager;

// A character's proximity sensor: a box trigger that remembers at most one target of each kind
// (node, enemy building, catapult, arrow tower, enemy character) and acts on each on a 0.8 s
// rhythm: gathers the node, strikes the structure, strikes the character with "TakeDamage".
// The same code serves the player and the enemy leader; only their Collector data differs.
class CollectingSensor : public Component {
public:
    bool dontUseSword = false;
    // Damage of one strike, for structures and characters alike; above 10 it also lets the
    // sensor switch to the sword. Sword upgrades overwrite it.
    int _damage = 0;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Describe(TypeBuilder<CollectingSensor>& t);

private:
    // Switches to the sword when allowed, plays the attack and sends the hit to the enemy.
    void StrikeEnemy(const char* reason);
    void Play(int hash);
    void SetEffects(bool shown);
    float DistanceTo(const Component& other) const;

    Ref<Collector> _collecter;
    Ref<Animator> _animator;
    Ref<ToolManager> _toolManager;
    Ref<GameObject> pickAxeEffect;
    Ref<GameObject> axeEffect;
    Ref<GameObject> swordEffect;
    float m_delay = 0;
    float m_attackDelay = 0;  // shared by the building, catapult and tower strikes
    Ref<Resource> m_resource;

public:
    int MinningMotion = StringToHash("Minning");   // read-only
    int CuttingMotion = StringToHash("Cutting");   // read-only
    int AttackingMotion = StringToHash("Attack");  // read-only

private:
    Ref<BoxCollider> m_collider;
    float m_colliderActivatingDelay = 0;
    Ref<Building> m_enemyBuilding;
    Ref<Catapult> m_enemyCatapult;
    Ref<ArrowTower2> m_enemyArrowTower;
    float m_attackingDelay = 0;
    Ref<Collector> _enemy;
};
