#include "game/presentation/BridgeIndicatorManager.h"

#include "game/economy/BackPack.h"

STONEWOOD_COMPONENT(BridgeIndicatorManager, "BridgeIndicatorManager");

void BridgeIndicatorManager::Describe(TypeBuilder<BridgeIndicatorManager>& t) {
    t.Field("backPack", &BridgeIndicatorManager::backPack).Required();
    t.Field("bridgeIndicator", &BridgeIndicatorManager::bridgeIndicator).Required();
    t.Field("woodIndicator", &BridgeIndicatorManager::woodIndicator).Required();
}

void BridgeIndicatorManager::Update() {
    if (!backPack || backPack->woods < kBridgeWood) return;
    if (bridgeIndicator) bridgeIndicator->SetActive(true);
    if (woodIndicator) woodIndicator->SetActive(false);
}
