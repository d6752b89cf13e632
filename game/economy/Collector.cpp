/*
 * Registers a data-only component and binds its public fields by name. Nothing runs per frame
 * here: sensors, nodes and pickups read the team, the backpack and the controllers straight from
 * the object whose collider they met.
 */
#include "game/economy/Collector.h"

#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"
#include "game/economy/BackPack.h"

STONEWOOD_COMPONENT(Collector, "Collector");

void Collector::Describe(TypeBuilder<Collector>& t) {
    t.Field("teamId", &Collector::teamId).Doc("side of this character: 0 player, 1 opponent (same as its backpack's)");
    t.Field("backpack", &Collector::backpack).Doc("the backpack that pickups and purchases of this character use");
    t.Field("enemyController", &Collector::enemyController).Doc("the enemy leader's controller; empty on the player");
    t.Field("playerController", &Collector::playerController).Doc("the player's movement; empty on the enemy leader");
    t.Field("onPurchase", &Collector::onPurchase).Doc("fired when this character buys in a free upgrade zone");
}
