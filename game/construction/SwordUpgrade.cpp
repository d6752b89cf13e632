#include "game/construction/SwordUpgrade.h"

#include "game/construction/BuildingRequirements.h"

STONEWOOD_RECORD(SwordUpgrade);

void SwordUpgrade::Describe(TypeBuilder<SwordUpgrade>& t) {
    t.Field("requiredResourceType", &SwordUpgrade::requiredResourceType);
    t.Field("spendingMaterialObj", &SwordUpgrade::spendingMaterialObj);
    t.Field("buildingRequirementUi", &SwordUpgrade::buildingRequirementUi);
    t.Field("upgradeDamage", &SwordUpgrade::upgradeDamage);
    t.Field("requiredResources", &SwordUpgrade::requiredResources);
    t.Field("recievedResources", &SwordUpgrade::recievedResources);
    t.Field("onUpgradeDone", &SwordUpgrade::onUpgradeDone);
}
