#include "game/economy/Collector.h"

#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"
#include "game/economy/BackPack.h"

STONEWOOD_COMPONENT(Collector, "Collector");

void Collector::Describe(TypeBuilder<Collector>& t) {
    t.Field("teamId", &Collector::teamId);
    t.Field("backpack", &Collector::backpack);
    t.Field("enemyController", &Collector::enemyController);
    t.Field("playerController", &Collector::playerController);
    t.Field("onPurchase", &Collector::onPurchase);
}
