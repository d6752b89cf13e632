/*
 * Checks the backpack's wood every frame and, while there is enough, sets both hints again each
 * time, so other code cannot keep them switched differently meanwhile.
 */
#include "game/presentation/BridgeIndicatorManager.h"

#include "game/economy/BackPack.h"

STONEWOOD_COMPONENT(BridgeIndicatorManager, "BridgeIndicatorManager");

void BridgeIndicatorManager::Describe(TypeBuilder<BridgeIndicatorManager>& t) {
    t.Field("backPack", &BridgeIndicatorManager::backPack).Required().Doc("The player's backpack, watched for enough wood");
    t.Field("bridgeIndicator", &BridgeIndicatorManager::bridgeIndicator).Required()
        .Doc("Hint shown once the player carries enough wood");
    t.Field("woodIndicator", &BridgeIndicatorManager::woodIndicator).Required()
        .Doc("Hint hidden once the player carries enough wood");
}

void BridgeIndicatorManager::Update() {
    // Reaching the threshold is enough: 29 wood returns here, 30 goes on. A missing backpack
    // counts as not enough.
    if (!backPack || backPack->woods < kBridgeWood) return;
    if (bridgeIndicator) bridgeIndicator->SetActive(true);
    if (woodIndicator) woodIndicator->SetActive(false);
}
