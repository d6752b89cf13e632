/*
 * Registers one paid upgrade, with its resource, price, progress and reward, under its field
 * names. It is plain data without logic of its own.
 */
#include "game/construction/SwordUpgrade.h"

#include "game/construction/BuildingRequirements.h"

STONEWOOD_RECORD(SwordUpgrade);

void SwordUpgrade::Describe(TypeBuilder<SwordUpgrade>& t) {
    t.Field("requiredResourceType", &SwordUpgrade::requiredResourceType)
        .Doc("Resource the upgrade is paid in: gold, iron or gems");
    t.Field("spendingMaterialObj", &SwordUpgrade::spendingMaterialObj)
        .Doc("Flying visual sent for every 3 units paid");
    t.Field("buildingRequirementUi", &SwordUpgrade::buildingRequirementUi)
        .Doc("Panel showing the paid and required units of this upgrade");
    // Because the value replaces the old one, later upgrades must hold totals: 20 followed by 35
    // leaves 35, not 55.
    t.Field("upgradeDamage", &SwordUpgrade::upgradeDamage)
        .Doc("Damage (or shield, in an armory) the buyer gets; replaces the old value");
    t.Field("requiredResources", &SwordUpgrade::requiredResources).Doc("Units this upgrade costs");
    t.Field("recievedResources", &SwordUpgrade::recievedResources).Doc("Units paid so far");
    t.Field("onUpgradeDone", &SwordUpgrade::onUpgradeDone)
        .Doc("Fired when this upgrade has been paid in full");
}
