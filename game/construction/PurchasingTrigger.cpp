/*
 * Sells one kind of goods to characters standing in the zone: sword upgrades if `upgrade` is set,
 * else the linked catapult, else troops. The side comes from the buyer's backpack, 0 for the
 * player and 1 for the opponent, and each has its own paid count, delay and upgrade level. A paid
 * zone takes one gold per step until the count reaches the price, then completes the purchase; a
 * free zone goes straight to a completion of its own.
 */
#include "game/construction/PurchasingTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "engine/services/Analytics.h"
#include "game/ai/AiBrain.h"
#include "game/characters/NPC.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/BuildingRequirements.h"
#include "game/construction/PurchasingMaterial.h"
#include "game/defence/Catapult.h"
#include "game/economy/BackPack.h"
#include "game/economy/CollectingSensor.h"
#include "game/economy/Collector.h"

STONEWOOD_COMPONENT(PurchasingTrigger, "PurchasingTrigger");

void PurchasingTrigger::Describe(TypeBuilder<PurchasingTrigger>& t) {
    t.Field("_requiredGold", &PurchasingTrigger::_requiredGold)
        .Doc("Gold each side pays here; 0 or below makes the zone free");
    t.State("m_recievedGoldTeam1", &PurchasingTrigger::m_recievedGoldTeam1)
        .Doc("Gold the player's side has paid so far");
    t.State("m_recievedGoldTeam2", &PurchasingTrigger::m_recievedGoldTeam2)
        .Doc("Gold the opponent's side has paid so far");
    t.Field("_priceTag", &PurchasingTrigger::_priceTag).Doc("Object shown when the zone costs gold");
    t.Field("_freeTag", &PurchasingTrigger::_freeTag).Doc("Object shown when the zone is free");
    t.State("_npc", &PurchasingTrigger::_npc)
        .Doc("Unhired troops that have walked in, in order; hired by the next buyer");
    t.Field("onDone", &PurchasingTrigger::onDone).Doc("Fired on every completed purchase, by either side");
    t.Field("catapult", &PurchasingTrigger::catapult)
        .Doc("Catapult sold here; empty makes the zone sell troops (unless it sells upgrades)");
    t.Field("onPurchasedByBlueTeam", &PurchasingTrigger::onPurchasedByBlueTeam)
        .Doc("Fired when the player's side has paid for the catapult");
    t.Field("onPurchasedByRedTeam", &PurchasingTrigger::onPurchasedByRedTeam)
        .Doc("Fired when the opponent's side has paid for the catapult");
    t.Field("upgrade", &PurchasingTrigger::upgrade)
        .Doc("Sell sword upgrades: each purchase sets the player's damage to 10 times the level bought");
    t.State("upgradeLevelTeam1", &PurchasingTrigger::upgradeLevelTeam1)
        .Doc("Sword upgrades the player's side has bought here");
    t.State("upgradeLevelTeam2", &PurchasingTrigger::upgradeLevelTeam2)
        .Doc("Sword upgrades the opponent's side has bought here");
    t.Field("playerUpgrades", &PurchasingTrigger::playerUpgrades)
        .Doc("Upgrade list kept with the zone; the zone itself does not use it");
    t.Field("onUpgrade", &PurchasingTrigger::onUpgrade).Doc("Fired when a sword upgrade is bought");
    t.Field("goldMaterial", &PurchasingTrigger::goldMaterial)
        .Doc("Flying visual sent for every 3 gold paid; a paid zone needs one");
    t.Field("buildingRequirementsUi", &PurchasingTrigger::buildingRequirementsUi).Required()
        .Doc("Panel showing the player's paid and required gold");
    t.Field("onSpendingStarts", &PurchasingTrigger::onSpendingStarts).Doc("Fired on every gold paid");
    t.Field("onSpendingStops", &PurchasingTrigger::onSpendingStops)
        .Doc("Fired when paying stops: the buyer has no gold, walks out, or the purchase is complete");
    t.State("m_delay", &PurchasingTrigger::m_delay)
        .Doc("Clock time before which the player's side pays no further gold (one per 0.05 seconds)");
    t.State("m_delay2", &PurchasingTrigger::m_delay2)
        .Doc("Clock time before which the opponent's side pays no further gold (one per 0.05 seconds)");
    t.State("m_numberOfSpawnedObjects", &PurchasingTrigger::m_numberOfSpawnedObjects)
        .Doc("Gold paid by either side since the last flying visual; one flies for every 3");
    t.Method("ResetUi", &PurchasingTrigger::ResetUi);
    t.Method("ResetCatapult", &PurchasingTrigger::ResetCatapult);
}

bool PurchasingTrigger::IsCatapultZone() const { return !upgrade && catapult; }

void PurchasingTrigger::ResetUi() {
    if (buildingRequirementsUi) buildingRequirementsUi->UpdateUi(0, _requiredGold, 0, _requiredGold);
}

void PurchasingTrigger::ResetCatapult() {
    // A count equal to the price blocks its side in SpendingStep, so clearing both reopens the
    // sale. The catapult's `active` flag is untouched and still closes the zone while set, and the
    // panel changes only through ResetUi or the next payment step.
    m_recievedGoldTeam1 = 0;
    m_recievedGoldTeam2 = 0;
}

void PurchasingTrigger::UpdatePanel(int received) {
    // The panel has two rows but the zone has one price, so both rows get the same pair.
    if (buildingRequirementsUi) buildingRequirementsUi->UpdateUi(received, _requiredGold, received, _requiredGold);
}

void PurchasingTrigger::Start() {
    if (_priceTag) _priceTag->SetActive(!IsFree());
    if (_freeTag) _freeTag->SetActive(IsFree());
    if (!IsFree() && !goldMaterial)
        Diag::Warn("\"" + gameObject()->Path() + "\" > PurchasingTrigger > goldMaterial: a paid zone needs its flying visual");
    UpdatePanel(m_recievedGoldTeam1);
}

void PurchasingTrigger::OnTriggerEnter(Collider& other) {
    if (catapult || upgrade) return;
    GameObject* go = other.gameObject();
    // Only NPCs without an owner are remembered, and one that walks out and in again is not listed
    // twice.
    if (NPC* npc = go->GetComponent<NPC>(); npc && !npc->HasOwner()) {
        bool known = false;
        for (const Ref<NPC>& n : _npc) known = known || n.get() == npc;
        if (!known) _npc.emplace_back(npc);
    }
    if (IsFree() && go->GetComponent<Collector>()) HireTroops(go);
}

void PurchasingTrigger::OnTriggerStay(Collider& other) {
    // A catapult zone is closed while its catapult is in service, whoever owns it.
    if (catapult && catapult->active) return;
    Collector* c = other.gameObject()->GetComponent<Collector>();
    if (!c) return;
    BackPack* b = c->backpack.get();
    if (!b) return;
    float now = Time::time();
    int s = b->teamId;
    // Each side has its own delay, so buyers of opposite sides do not slow each other. A step at
    // 4.00 holds its side back until the clock passes 4.05. Team ids other than 0 and 1 buy
    // nothing.
    if (s == 0) {
        if (IsFree()) {
            FreeCompletion(0, *c);
        } else if (m_delay < now) {
            SpendingStep(0, *c, *b);
            m_delay = now + 0.05f;
        }
    } else if (s == 1) {
        if (!IsFree()) {
            if (m_delay2 < now) {
                SpendingStep(1, *c, *b);
                m_delay2 = now + 0.05f;
            }
        } else {
            FreeCompletion(1, *c);
        }
    }
}

void PurchasingTrigger::OnTriggerExit(Collider& other) {
    if (other.gameObject()->GetComponent<Collector>()) onSpendingStops.Invoke();
}

void PurchasingTrigger::SpendingStep(int side, Collector& c, BackPack& b) {
    // A reference to the side's own counter: the increment below is stored at once, and if a hook
    // resets the counts, the later reads in this step see it.
    int& received = Received(side);
    // Returns before any hook, so a buyer who stays after paying does not complete the purchase
    // again. With a price of 5, the step that takes the fifth gold completes it and the next one
    // ends here.
    if (received == _requiredGold) return;  // already bought by this side
    // Gold is counted only if RequestResource grants it. With an empty backpack the stop hook
    // fires on each step, not just once.
    if (received < _requiredGold && b.golds >= 1 && b.RequestResource(ResourceType::Gold, 1)) {
        // With a price of 10, a counter at 0 and one side paying, visuals fly at units 3, 6 and 9;
        // the tenth leaves the counter at 1, which carries over to the next payment.
        if (++m_numberOfSpawnedObjects == 3) {
            SpawnGoldVisual(b);
            m_numberOfSpawnedObjects = 0;
        }
        ++received;
        onSpendingStarts.Invoke();
    } else {
        onSpendingStops.Invoke();
    }
    if (received == _requiredGold) PaidCompletion(side, c);
    // The panel belongs to the player: side 1's payments never show on it.
    if (side == 0) UpdatePanel(received);
}

void PurchasingTrigger::PaidCompletion(int side, Collector& c) {
    if (upgrade) {
        // Raised before use, so the first purchase gives level 1 and damage 10, the second level 2
        // and damage 20.
        int level = ++UpgradeLevel(side);
        onUpgrade.Invoke();
        SetSwordDamage(c, level);
    } else if (IsCatapultZone()) {
        if (side == 0) {
            catapult->teamId = c.teamId;
            catapult->active = true;
            HandOverToAi(c);
            if (Analytics* analytics = Analytics::Current()) analytics->DesignEvent("Catapult");
            onPurchasedByBlueTeam.Invoke();
        } else {
            // Here the AI's turn comes before the catapult changes hands, so its new task is drawn
            // while the catapult is not yet active. The reference is checked again afterwards
            // because that code ran in between.
            HandOverToAi(c);
            if (catapult) {
                catapult->teamId = c.teamId;
                catapult->active = true;
            }
            onPurchasedByRedTeam.Invoke();
        }
    } else {
        HireTroops(c.gameObject());
    }
    onDone.Invoke();
    // Ends the spending that the last unit started; later steps return before they reach a hook.
    onSpendingStops.Invoke();
}

// Unlike a paid completion, this fires the buyer's own onPurchase for an upgrade, and neither a
// team hook nor analytics for a catapult. No gold is counted here, so for a catapult it is the
// `active` flag that stops a repeat.
void PurchasingTrigger::FreeCompletion(int side, Collector& c) {
    if (upgrade) {
        int level = ++UpgradeLevel(side);
        onUpgrade.Invoke();
        if (side == 0) world().log.Info("Purchased");
        c.onPurchase.Invoke();
        SetSwordDamage(c, level);
    } else if (IsCatapultZone()) {
        HandOverToAi(c);
        if (catapult) {
            catapult->teamId = c.teamId;
            catapult->active = true;
        }
    } else {
        HireTroops(c.gameObject());
    }
    onDone.Invoke();
}

void PurchasingTrigger::HireTroops(GameObject* owner) {
    // SetOwner may run level hooks that touch this zone; walk a copy.
    std::vector<Ref<NPC>> troops = _npc;
    for (const Ref<NPC>& npc : troops)
        if (npc) npc->SetOwner(owner);
}

void PurchasingTrigger::SetSwordDamage(Collector& c, int level) {
    // Only the player's character has a PlayerMovement; the enemy leader's completion goes on
    // without a sensor to set.
    PlayerMovement* pm = c.gameObject()->GetComponent<PlayerMovement>();
    // The damage is set, not added: level 3 gives 30 whatever the sensor held before.
    if (pm && pm->_collectingSensor) pm->_collectingSensor->_damage = 10 * level;
}

void PurchasingTrigger::HandOverToAi(Collector& c) {
    if (!c.enemyController || !AiBrain::Instance) return;
    // A brain that cannot draw its next task must not undo the purchase: the failure is dropped
    // (and a failed TaskDone skips the fresh draw).
    (void)AiBrain::Attempt([] {
        // The old task is closed before a new one is requested. Instance is read again in case
        // TaskDone has cleared it.
        AiBrain::Instance->TaskDone();
        if (AiBrain::Instance) AiBrain::Instance->NewTask(true, BehaviourFunctions::Build);
    });
}

void PurchasingTrigger::SpawnGoldVisual(BackPack& b) {
    if (!goldMaterial) return;
    Vector3 p = b.transform()->position();
    // C++ leaves the evaluation order of arguments open, so both draws are made first: x gets the
    // first number, z the second.
    float u1 = Random::Range(-0.25f, 0.25f);
    float u2 = Random::Range(-0.25f, 0.25f);
    GameObject* visual = world().Instantiate(*goldMaterial, Vector3(p.x + u1, p.y, p.z + u2), Quaternion(0, 0, 0, 0));
    if (auto* m = visual ? visual->GetComponent<PurchasingMaterial>() : nullptr) m->target = transform();
}
