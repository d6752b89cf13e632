#pragma once
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "game/construction/SwordUpgrade.h"

class BackPack;

// A zone of one side where its character buys a chain of sword (or, in an armory, armour)
// upgrades one after another. After each purchase the buyer has to walk out and back in before
// the next upgrade can be paid.
class BlackSmith : public Component {
public:
    bool armory = false;
    int teamId = 0;
    int upgradeLevel = 0;  // index of the current upgrade in swordUpgrades
    std::vector<SwordUpgrade> swordUpgrades;

    // The upgrade `upgradeLevel` names, or null when it indexes nothing.
    SwordUpgrade* CurrentUpgrade();

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Describe(TypeBuilder<BlackSmith>& t);

private:
    void HideAllPanels();
    void SpawnVisual(const SwordUpgrade& u, BackPack& b);
    void CompleteUpgrade(SwordUpgrade& u, GameObject* buyer);

    EventHook onUpgraded;
    EventHook onSpendingStarts;
    EventHook onSpendingStops;
    int m_numberOfSpawnedObjects = 0;
    float m_delay = 0;
    bool m_needToReEnter = false;
};
