#include "game/economy/CollectingSensor.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/Building.h"
#include "game/construction/PurchaseAble.h"
#include "game/defence/ArrowTower2.h"
#include "game/defence/Catapult.h"
#include "game/economy/Collector.h"
#include "game/economy/Resource.h"
#include "game/economy/ToolManager.h"

STONEWOOD_COMPONENT(CollectingSensor, "CollectingSensor");

namespace {
constexpr float kActionInterval = 0.8f;
constexpr float kPulseInterval = 0.3f;
constexpr float kGatherReach = 2.5f;     // at most
constexpr float kBuildingReach = 2.5f;   // below
constexpr float kTowerReach = 1.0f;      // at most
constexpr float kEnemyReach = 1.7f;      // below
constexpr int kSwordDamage = 10;         // the sword is used above this
}  // namespace

void CollectingSensor::Describe(TypeBuilder<CollectingSensor>& t) {
    t.Field("dontUseSword", &CollectingSensor::dontUseSword).Doc("never switch to the sword when an enemy is close");
    t.Field("_damage", &CollectingSensor::_damage)
        .Doc("damage of one strike on structures and characters; above 10 also allows the switch to the sword");
    t.Field("_collecter", &CollectingSensor::_collecter).Required().Doc("this character's own Collector");
    t.Field("_animator", &CollectingSensor::_animator).Required()
        .Doc("the character's animator, with the states \"Minning\", \"Cutting\" and \"Attack\"");
    t.Field("_toolManager", &CollectingSensor::_toolManager).Required().Doc("this character's tool manager");
    t.Field("pickAxeEffect", &CollectingSensor::pickAxeEffect).Doc("effect object of the pickaxe");
    t.Field("axeEffect", &CollectingSensor::axeEffect).Doc("effect object of the axe");
    t.Field("swordEffect", &CollectingSensor::swordEffect).Doc("effect object of the sword");
    t.State("m_delay", &CollectingSensor::m_delay)
        .Doc("game-clock time (seconds) after which the next gathering hit may land");
    t.State("m_attackDelay", &CollectingSensor::m_attackDelay)
        .Doc("game-clock time (seconds) after which the next strike on a building, catapult or tower may land");
    t.State("m_resource", &CollectingSensor::m_resource).Doc("the resource node being gathered, or none");
    t.State("MinningMotion", &CollectingSensor::MinningMotion).Doc("animator hash of \"Minning\"");
    t.State("CuttingMotion", &CollectingSensor::CuttingMotion).Doc("animator hash of \"Cutting\"");
    t.State("AttackingMotion", &CollectingSensor::AttackingMotion).Doc("animator hash of \"Attack\"");
    t.State("m_collider", &CollectingSensor::m_collider).Doc("the sensor's own trigger box");
    t.State("m_colliderActivatingDelay", &CollectingSensor::m_colliderActivatingDelay)
        .Doc("game-clock time (seconds) of the next switch of the trigger box");
    t.State("m_enemyBuilding", &CollectingSensor::m_enemyBuilding).Doc("the enemy building being struck, or none");
    t.State("m_enemyCatapult", &CollectingSensor::m_enemyCatapult).Doc("the enemy catapult being struck, or none");
    t.State("m_enemyArrowTower", &CollectingSensor::m_enemyArrowTower)
        .Doc("the enemy arrow tower being struck, or none");
    t.State("m_attackingDelay", &CollectingSensor::m_attackingDelay)
        .Doc("game-clock time (seconds) after which the next strike on a character may land");
    t.State("_enemy", &CollectingSensor::_enemy).Doc("the enemy character being struck, or none");
}

void CollectingSensor::Start() {
    m_collider = GetComponent<BoxCollider>();
    // Without its own box the sensor never sees anything; say so rather than idle silently.
    if (!m_collider) Diag::Warn("\"" + gameObject()->Path() + "\" > CollectingSensor: no BoxCollider on the sensor's object");
}

float CollectingSensor::DistanceTo(const Component& other) const {
    return Vector3::Distance(transform()->position(), other.transform()->position());
}

void CollectingSensor::Play(int hash) {
    if (_animator) _animator->Play(hash);
}

void CollectingSensor::SetEffects(bool shown) {
    for (const Ref<GameObject>* fx : {&pickAxeEffect, &axeEffect, &swordEffect})
        if (*fx) (*fx)->SetActive(shown);
}

void CollectingSensor::Update() {
    const float now = Time::time();

    // 1. Own character's death: the leader forgets its node and enemy, the player freezes.
    if (_collecter) {
        if (_collecter->enemyController && _collecter->enemyController->dead) {
            _enemy.reset();
            m_resource.reset();
            return;
        }
        if (_collecter->playerController && _collecter->playerController->dead) return;
    }

    // 2. Trigger pulse: each time the volume comes back on, the physics reports everything
    // inside as entering, which re-acquires targets that a leaving collider cleared.
    if (m_colliderActivatingDelay < now) {
        if (m_collider) m_collider->SetEnabled(!m_collider->enabled());
        m_colliderActivatingDelay = now + kPulseInterval;
    }

    // 3. The three effects are switched together, whatever the tool in hand.
    SetEffects(static_cast<bool>(m_resource) || static_cast<bool>(_enemy));

    // 4-6. Structure strikes share one timer: at most one acts per interval, in this order.
    if (m_enemyBuilding && m_attackDelay < now) {
        Building& b = *m_enemyBuilding;
        const PurchaseAble* stage = b.CurrentUpgrade();
        if (b.health > 0 && stage && stage->done && DistanceTo(b) < kBuildingReach) {
            Play(AttackingMotion);
            b.TakeDamage(_damage, false);
        } else {
            m_enemyBuilding.reset();
        }
        m_attackDelay = now + kActionInterval;
    }
    if (m_enemyCatapult && m_attackDelay < now) {
        // No reach test: a targeted catapult is struck wherever it is.
        if (m_enemyCatapult->health <= 0) {
            m_enemyCatapult.reset();
        } else {
            Play(AttackingMotion);
            m_enemyCatapult->TakeDamage(_damage);
        }
        m_attackDelay = now + kActionInterval;
    }
    if (m_enemyArrowTower && m_attackDelay < now) {
        // Out of reach the tower stays the target, but the wait restarts all the same.
        if (DistanceTo(*m_enemyArrowTower) <= kTowerReach) {
            if (m_enemyArrowTower->health <= 0) {
                m_enemyArrowTower.reset();
            } else {
                Play(AttackingMotion);
                m_enemyArrowTower->TakeDamage(_damage);
            }
        }
        m_attackDelay = now + kActionInterval;
    }

    // 7. Gathering.
    if (m_resource) {
        if (!m_resource->active) {
            // Exhausted (perhaps by someone else): drop it and skip the character strike too.
            m_resource.reset();
            return;
        }
        if (m_delay < now) {
            if (DistanceTo(*m_resource) <= kGatherReach) {
                if (_toolManager) {
                    if (!_enemy)
                        _toolManager->ChangeTool(m_resource->requiredTool, "Required tool for the current resource");
                    else if (_damage > kSwordDamage && !dontUseSword)
                        _toolManager->ChangeTool(ToolTypes::Sword, "Enemy is close");
                }
                m_resource->GatherResource(_collecter.get());
                // The hit may have exhausted and even destroyed the node.
                if (m_resource) {
                    switch (m_resource->requiredTool) {
                        case ToolTypes::Axe: Play(CuttingMotion); break;
                        case ToolTypes::PickAxe: Play(MinningMotion); break;
                        case ToolTypes::Sword: break;
                    }
                }
            }
            m_delay = now + kActionInterval;
        }
    }

    // 8. Character strike.
    if (m_attackingDelay < now) {
        if (_enemy) {
            if (!(DistanceTo(*_enemy) < kEnemyReach)) {
                _enemy.reset();
            } else if (auto* leader = _enemy->gameObject()->GetComponent<EnemyController>()) {
                if (!leader->dead) StrikeEnemy("Enemy is close-2");
            } else if (auto* player = _enemy->gameObject()->GetComponent<PlayerMovement>()) {
                if (!player->dead) StrikeEnemy("changing for AI");
            }
        }
        m_attackingDelay = now + kActionInterval;
    }
}

void CollectingSensor::StrikeEnemy(const char* reason) {
    if (_damage > kSwordDamage && !dontUseSword && _toolManager) _toolManager->ChangeTool(ToolTypes::Sword, reason);
    Play(AttackingMotion);
    if (_enemy) SendMessage(_enemy->gameObject(), "TakeDamage", Arg{_damage});
}

void CollectingSensor::OnTriggerEnter(Collider& other) {
    GameObject* go = other.gameObject();
    if (!go || !_collecter) return;
    const int team = _collecter->teamId;
    if (auto* c = go->GetComponent<Catapult>(); c && c->active && c->teamId != team) m_enemyCatapult = c;
    if (auto* a = go->GetComponent<ArrowTower2>(); a && a->active && a->teamId != team) m_enemyArrowTower = a;
    if (auto* e = go->GetComponent<Collector>(); e && e->teamId != team) _enemy = e;
    // The last node to enter wins, whatever its state.
    if (auto* r = go->GetComponent<Resource>()) m_resource = r;
    if (auto* b = go->GetComponent<Building>(); b && b->teamId != team) m_enemyBuilding = b;
}

void CollectingSensor::OnTriggerExit(Collider& other) {
    // No identity or team test: anything of a kind leaving clears the target of that kind
    // (a teammate clears the enemy); the next pulse brings back what is still inside.
    GameObject* go = other.gameObject();
    if (!go) return;
    if (go->GetComponent<Catapult>() && m_enemyCatapult) m_enemyCatapult.reset();
    if (go->GetComponent<ArrowTower2>() && m_enemyArrowTower) m_enemyArrowTower.reset();
    if (go->GetComponent<Resource>()) m_resource.reset();
    if (go->GetComponent<Building>()) m_enemyBuilding.reset();
    if (go->GetComponent<Collector>()) _enemy.reset();
}
