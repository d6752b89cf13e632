/*
 * Registers a component that describes no fields, state or methods.
 */
#include "game/construction/CatapultPurchasingTrigger.h"

STONEWOOD_COMPONENT(CatapultPurchasingTrigger, "CatapultPurchasingTrigger");

void CatapultPurchasingTrigger::Describe(TypeBuilder<CatapultPurchasingTrigger>&) {}
