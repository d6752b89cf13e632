/*
 * Sells upgrades by draining a visitor's backpack one unit at a time and applying the result to
 * the buyer. Entering opens the current panel and lifts the re-entry lock, staying pays, and
 * leaving closes the panels. CompleteUpgrade applies the finished upgrade, moves upgradeLevel on
 * and sets the lock again. The paid amounts, the payment clock and the visual counter belong to
 * the blacksmith and not to the visitor, so characters of one side pay into the same upgrade and
 * share one pace.
 */
#include "game/construction/BlackSmith.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "engine/services/Analytics.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/BuildingRequirements.h"
#include "game/construction/PurchasingMaterial.h"
#include "game/economy/BackPack.h"
#include "game/economy/CollectingSensor.h"
#include "game/economy/Collector.h"

STONEWOOD_COMPONENT(BlackSmith, "BlackSmith");

void BlackSmith::Describe(TypeBuilder<BlackSmith>& t) {
    t.Field("armory", &BlackSmith::armory)
        .Doc("Sell armour instead of swords: a purchase sets the buyer's shield rather than its damage");
    t.Field("teamId", &BlackSmith::teamId).Doc("Side whose characters may buy here");
    t.Field("upgradeLevel", &BlackSmith::upgradeLevel).Min(0)
        .Doc("Index in swordUpgrades of the upgrade on sale now; stays on the last once all are bought");
    t.Field("swordUpgrades", &BlackSmith::swordUpgrades).Doc("Upgrades sold one after another, in order");
    t.Field("onUpgraded", &BlackSmith::onUpgraded).Doc("Fired when an upgrade has been paid in full");
    t.Field("onSpendingStarts", &BlackSmith::onSpendingStarts)
        .Doc("Fired on every unit paid towards an upgrade");
    t.Field("onSpendingStops", &BlackSmith::onSpendingStops)
        .Doc("Fired when paying stops: the buyer has nothing left, walks out, or the upgrade is complete");
    t.State("m_numberOfSpawnedObjects", &BlackSmith::m_numberOfSpawnedObjects)
        .Doc("Units paid since the last flying visual; one flies for every 3");
    t.State("m_delay", &BlackSmith::m_delay)
        .Doc("Clock time before which no further unit is taken (one per 0.05 seconds)");
    t.State("m_needToReEnter", &BlackSmith::m_needToReEnter)
        .Doc("True after a purchase until the buyer has walked out and back in");
}

SwordUpgrade* BlackSmith::CurrentUpgrade() {
    // Covers an empty list as well as a bad index from the level; callers test for null before
    // using the result.
    if (upgradeLevel < 0 || upgradeLevel >= static_cast<int>(swordUpgrades.size())) return nullptr;
    return &swordUpgrades[static_cast<size_t>(upgradeLevel)];
}

void BlackSmith::Start() {
    // Level mistakes that would leave the blacksmith without something to sell or show: report
    // them once, naming the field, and let the rest of the level run.
    const std::string where = "\"" + gameObject()->Path() + "\" > BlackSmith > ";
    if (!CurrentUpgrade())
        Diag::Error(where + "upgradeLevel: " + std::to_string(upgradeLevel) + " does not index swordUpgrades (" +
                    std::to_string(swordUpgrades.size()) + " upgrades)");
    // Checks the later upgrades too, so a gap in the third one is reported at start and not when
    // the buyer gets there.
    for (size_t i = 0; i < swordUpgrades.size(); ++i) {
        const std::string entry = where + "swordUpgrades[" + std::to_string(i) + "] > ";
        if (!swordUpgrades[i].buildingRequirementUi) Diag::Error(entry + "buildingRequirementUi: missing");
        if (!swordUpgrades[i].spendingMaterialObj) Diag::Error(entry + "spendingMaterialObj: missing");
    }
}

// Goes through all upgrades, not just the current one: CompleteUpgrade calls this after
// upgradeLevel may have moved on, when the open panel belongs to the previous entry.
void BlackSmith::HideAllPanels() {
    for (SwordUpgrade& u : swordUpgrades)
        if (u.buildingRequirementUi) u.buildingRequirementUi->gameObject()->SetActive(false);
}

void BlackSmith::OnTriggerEnter(Collider& other) {
    Collector* c = other.gameObject()->GetComponent<Collector>();
    // The side is read from the backpack, so a collector without one cannot buy.
    if (!c || !c->backpack || c->backpack->teamId != teamId) return;
    if (SwordUpgrade* u = CurrentUpgrade(); u && u->buildingRequirementUi)
        u->buildingRequirementUi->gameObject()->SetActive(true);
    // The one place that lifts the lock set by CompleteUpgrade. Visitors of another side returned
    // above and leave it as it is.
    m_needToReEnter = false;
}

void BlackSmith::OnTriggerExit(Collider& other) {
    Collector* c = other.gameObject()->GetComponent<Collector>();
    if (!c) return;
    // A visitor of another side must not close the panel that a buyer may still be using.
    if (c->backpack && c->backpack->teamId == teamId) HideAllPanels();
    onSpendingStops.Invoke();
}

void BlackSmith::OnTriggerStay(Collider& other) {
    if (m_needToReEnter) return;
    Collector* c = other.gameObject()->GetComponent<Collector>();
    if (!c) return;
    BackPack* b = c->backpack.get();
    if (!b || b->teamId != teamId) return;
    float now = Time::time();
    // At most one unit per 0.05 seconds, so a price of 40 takes about 2 seconds or more, depending
    // on how often this is called.
    if (m_delay >= now) return;

    SwordUpgrade* u = CurrentUpgrade();
    // Once the last upgrade is paid it remains current with both amounts equal, and this test
    // keeps it from being sold again.
    if (u && u->recievedResources != u->requiredResources) {
        if (u->recievedResources < u->requiredResources) {
            // Points at the matching count in the backpack and is only read here, as an early test
            // for an empty stock. The unit counts as paid only if RequestResource then returns
            // true.
            int* held = nullptr;
            switch (u->requiredResourceType) {
                case ResourceType::Gold: held = &b->golds; break;
                case ResourceType::Iron: held = &b->irons; break;
                case ResourceType::Gem: held = &b->gems; break;
                default: break;  // stone and wood are never taken here
            }
            if (held) {
                if (*held < 1) {
                    onSpendingStops.Invoke();
                } else if (b->RequestResource(u->requiredResourceType, 1)) {
                    // The count carries over between visits and upgrades: after 4 units one visual
                    // has flown and 1 is left over, so the next flies after 2 more.
                    if (++m_numberOfSpawnedObjects == 3) {
                        SpawnVisual(*u, *b);
                        m_numberOfSpawnedObjects = 0;
                    }
                    ++u->recievedResources;
                    onSpendingStarts.Invoke();
                } else {
                    onSpendingStops.Invoke();
                }
            }
        } else {
            onSpendingStops.Invoke();
        }
        // Tested in the same step as the payment, so the unit that makes 10 of 10 completes the
        // upgrade at once. The panel is then given the same pair of numbers twice, as only one
        // resource is asked for.
        if (u->recievedResources == u->requiredResources) CompleteUpgrade(*u, other.gameObject());
        // After a completion this is already the next upgrade's panel.
        if (SwordUpgrade* current = CurrentUpgrade(); current && current->buildingRequirementUi)
            current->buildingRequirementUi->UpdateUi(current->recievedResources, current->requiredResources,
                                                     current->recievedResources, current->requiredResources);
    }
    // Moved on even when nothing could be paid, which also limits how often onSpendingStops
    // repeats for a buyer with an empty stock.
    m_delay = now + 0.05f;
}

// The hooks run first, while upgradeLevel still names the upgrade just bought.
void BlackSmith::CompleteUpgrade(SwordUpgrade& u, GameObject* buyer) {
    onUpgraded.Invoke();
    u.onUpgradeDone.Invoke();
    // The AI's leader has no PlayerMovement: its purchase sets nothing, the rest goes on.
    PlayerMovement* pm = buyer->GetComponent<PlayerMovement>();
    if (armory) {
        if (Analytics* analytics = Analytics::Current()) analytics->DesignEvent("Shield");
        // Replaces the old value and does not add to it: upgrades of 5 and then 8 leave a shield
        // of 8, not 13. The sword damage below works the same way.
        if (pm) pm->shield = u.upgradeDamage;
    } else {
        if (Analytics* analytics = Analytics::Current()) analytics->DesignEvent("Sword");
        if (pm && pm->_collectingSensor) pm->_collectingSensor->_damage = u.upgradeDamage;
    }
    onSpendingStops.Invoke();
    // With three upgrades the index goes 0, 1, 2 and then stays at 2.
    if (upgradeLevel + 1 <= static_cast<int>(swordUpgrades.size()) - 1) ++upgradeLevel;
    HideAllPanels();
    m_needToReEnter = true;
}

// Decoration only: the unit counts as paid whether or not a visual appears.
void BlackSmith::SpawnVisual(const SwordUpgrade& u, BackPack& b) {
    if (!u.spendingMaterialObj) return;
    Vector3 p = b.transform()->position();
    float u1 = Random::Range(-0.25f, 0.25f);
    float u2 = Random::Range(-0.25f, 0.25f);
    GameObject* visual =
        world().Instantiate(*u.spendingMaterialObj, Vector3(p.x + u1, p.y, p.z + u2), Quaternion(0, 0, 0, 0));
    // The visual starts near the backpack and gets the blacksmith as its target.
    if (auto* m = visual ? visual->GetComponent<PurchasingMaterial>() : nullptr) m->target = transform();
}
