#pragma once
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Template.h"
#include "game/construction/SwordUpgrade.h"

class BackPack;
class BuildingRequirements;
class Catapult;
class Collector;
class GameObject;
class NPC;

// A zone where a character spends gold. What it sells follows from its configuration: sword
// upgrades (`upgrade`), the catapult (`catapult` set) or else the unowned troops standing in it.
// Each side has its own payment counter and step timer; a price of 0 or below makes it free.
class PurchasingTrigger : public Component {
public:
    bool upgrade = false;
    int upgradeLevelTeam1 = 0;  // side 0
    int upgradeLevelTeam2 = 0;  // side 1
    std::vector<SwordUpgrade> playerUpgrades;  // carried in level data, not read here

    int requiredGold() const { return _requiredGold; }
    // What side 0 (the player's) or side 1 has paid towards the price so far.
    int paidGold(int side) const { return side == 0 ? m_recievedGoldTeam1 : m_recievedGoldTeam2; }

    void ResetUi();
    // Lets a catapult zone be paid for again.
    void ResetCatapult();

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    // A collector walking out stops whatever the spending hooks started, paid up or not.
    void OnTriggerExit(Collider& other) override;

    static void Describe(TypeBuilder<PurchasingTrigger>& t);

private:
    bool IsFree() const { return _requiredGold <= 0; }
    bool IsCatapultZone() const;
    int& Received(int side) { return side == 0 ? m_recievedGoldTeam1 : m_recievedGoldTeam2; }
    int& UpgradeLevel(int side) { return side == 0 ? upgradeLevelTeam1 : upgradeLevelTeam2; }

    void SpendingStep(int side, Collector& c, BackPack& b);
    void PaidCompletion(int side, Collector& c);
    void FreeCompletion(int side, Collector& c);
    void HireTroops(GameObject* owner);
    void SetSwordDamage(Collector& c, int level);
    void HandOverToAi(Collector& c);
    void SpawnGoldVisual(BackPack& b);
    void UpdatePanel(int received);

    int _requiredGold = 0;
    int m_recievedGoldTeam1 = 0;
    int m_recievedGoldTeam2 = 0;
    Ref<GameObject> _priceTag;
    Ref<GameObject> _freeTag;
    std::vector<Ref<NPC>> _npc;  // unowned troops that entered, in order, without repeats
    EventHook onDone;
    Ref<Catapult> catapult;
    EventHook onPurchasedByBlueTeam;
    EventHook onPurchasedByRedTeam;
    EventHook onUpgrade;
    TemplateRef goldMaterial;
    Ref<BuildingRequirements> buildingRequirementsUi;
    EventHook onSpendingStarts;
    EventHook onSpendingStops;
    float m_delay = 0;
    float m_delay2 = 0;
    int m_numberOfSpawnedObjects = 0;  // shared by both sides
};
