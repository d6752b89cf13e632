/*
 * Flies an object straight along its forward axis and deals fixed damage to a player or enemy
 * leader whose collider it meets.
 */
#include "game/defence/ArrowProjectile.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"

STONEWOOD_COMPONENT(ArrowProjectile, "ArrowProjectile");

namespace {
constexpr int kArrowDamage = 25;
}

void ArrowProjectile::Describe(TypeBuilder<ArrowProjectile>& t) {
    t.Field("speed", &ArrowProjectile::speed).Doc("flight speed in units per second");
}

void ArrowProjectile::Update() {
    // Scaling by frame time keeps the speed independent of frame rate: speed 20 over 0.05 seconds
    // moves 1 unit.
    transform()->SetPosition(transform()->position() + transform()->forward() * speed * Time::deltaTime());
}

void ArrowProjectile::OnTriggerEnter(Collider& other) {
    GameObject* go = other.gameObject();
    // The player is tested first, and the else limits one entry to a single hit.
    if (PlayerMovement* player = go->GetComponent<PlayerMovement>())
        player->TakeDamage(kArrowDamage);
    else if (EnemyController* leader = go->GetComponent<EnemyController>())
        leader->TakeDamage(kArrowDamage);
}
