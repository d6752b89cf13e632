#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "game/economy/ResourceType.h"

class BuildingRequirements;

// One link of a blacksmith's chain of upgrades. Purchase zones carry a list of them in level
// data too, but only the blacksmith reads them.
struct SwordUpgrade {
    ResourceType requiredResourceType = ResourceType::Gold;  // only gold, iron and gems are taken
    TemplateRef spendingMaterialObj;                         // flying visual, with a PurchasingMaterial
    Ref<BuildingRequirements> buildingRequirementUi;
    int upgradeDamage = 0;  // replaces the buyer's damage (or armour), never added to it
    int requiredResources = 0;
    int recievedResources = 0;
    EventHook onUpgradeDone;

    static const char* TypeName() { return "SwordUpgrade"; }
    static void Describe(TypeBuilder<SwordUpgrade>& t);
};
