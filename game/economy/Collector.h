#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

class BackPack;
class EnemyController;
class PlayerMovement;

// Marks the object that carries a character's collider: zones, nodes, pickups and sensors
// recognise a character by it. Data only.
class Collector : public Component {
public:
    int teamId = 0;
    Ref<BackPack> backpack;
    Ref<EnemyController> enemyController;
    Ref<PlayerMovement> playerController;
    EventHook onPurchase;

    static void Describe(TypeBuilder<Collector>& t);
};
