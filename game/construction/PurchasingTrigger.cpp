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
    t.Field("_requiredGold", &PurchasingTrigger::_requiredGold);
    t.State("m_recievedGoldTeam1", &PurchasingTrigger::m_recievedGoldTeam1);
    t.State("m_recievedGoldTeam2", &PurchasingTrigger::m_recievedGoldTeam2);
    t.Field("_priceTag", &PurchasingTrigger::_priceTag);
    t.Field("_freeTag", &PurchasingTrigger::_freeTag);
    t.State("_npc", &PurchasingTrigger::_npc);
    t.Field("onDone", &PurchasingTrigger::onDone);
    t.Field("catapult", &PurchasingTrigger::catapult);
    t.Field("onPurchasedByBlueTeam", &PurchasingTrigger::onPurchasedByBlueTeam);
    t.Field("onPurchasedByRedTeam", &PurchasingTrigger::onPurchasedByRedTeam);
    t.Field("upgrade", &PurchasingTrigger::upgrade);
    t.State("upgradeLevelTeam1", &PurchasingTrigger::upgradeLevelTeam1);
    t.State("upgradeLevelTeam2", &PurchasingTrigger::upgradeLevelTeam2);
    t.Field("playerUpgrades", &PurchasingTrigger::playerUpgrades);
    t.Field("onUpgrade", &PurchasingTrigger::onUpgrade);
    t.Field("goldMaterial", &PurchasingTrigger::goldMaterial);
    t.Field("buildingRequirementsUi", &PurchasingTrigger::buildingRequirementsUi).Required();
    t.Field("onSpendingStarts", &PurchasingTrigger::onSpendingStarts);
    t.Field("onSpendingStops", &PurchasingTrigger::onSpendingStops);
    t.State("m_delay", &PurchasingTrigger::m_delay);
    t.State("m_delay2", &PurchasingTrigger::m_delay2);
    t.State("m_numberOfSpawnedObjects", &PurchasingTrigger::m_numberOfSpawnedObjects);
    t.Method("ResetUi", &PurchasingTrigger::ResetUi);
    t.Method("ResetCatapult", &PurchasingTrigger::ResetCatapult);
}

bool PurchasingTrigger::IsCatapultZone() const { return !upgrade && catapult; }

void PurchasingTrigger::ResetUi() {
    if (buildingRequirementsUi) buildingRequirementsUi->UpdateUi(0, _requiredGold, 0, _requiredGold);
}

void PurchasingTrigger::ResetCatapult() {
    m_recievedGoldTeam1 = 0;
    m_recievedGoldTeam2 = 0;
}

void PurchasingTrigger::UpdatePanel(int received) {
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
    int& received = Received(side);
    if (received == _requiredGold) return;  // already bought by this side
    if (received < _requiredGold && b.golds >= 1 && b.RequestResource(ResourceType::Gold, 1)) {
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
    onSpendingStops.Invoke();
}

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
    if (pm && pm->_collectingSensor) pm->_collectingSensor->_damage = 10 * level;
}

void PurchasingTrigger::HandOverToAi(Collector& c) {
    if (!c.enemyController || !AiBrain::Instance) return;
    // A brain that cannot draw its next task (see AiBrainFailure) must not undo the purchase.
    try {
        AiBrain::Instance->TaskDone();
        if (AiBrain::Instance) AiBrain::Instance->NewTask(true, BehaviourFunctions::Build);
    } catch (const AiBrainFailure&) {
    }
}

void PurchasingTrigger::SpawnGoldVisual(BackPack& b) {
    if (!goldMaterial) return;
    Vector3 p = b.transform()->position();
    float u1 = Random::Range(-0.25f, 0.25f);
    float u2 = Random::Range(-0.25f, 0.25f);
    GameObject* visual = world().Instantiate(*goldMaterial, Vector3(p.x + u1, p.y, p.z + u2), Quaternion(0, 0, 0, 0));
    if (auto* m = visual ? visual->GetComponent<PurchasingMaterial>() : nullptr) m->target = transform();
}
