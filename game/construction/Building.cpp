/*
 * Turns stone and wood carried by characters of the owning side into finished stages, and takes
 * hits once the current stage stands. While a collector stays in the volume, payment steps move
 * units from its backpack into that stage; when both counts match the price, the stage completes,
 * health is refilled and the index moves on. At 0 health all stages return to unpaid and building
 * starts over at the first. Two flags carry the result of the last payment step to the per-frame
 * update, which fires the start or end hook from them.
 */
#include "game/construction/Building.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "game/ai/AiBrain.h"
#include "game/characters/HealthBar.h"
#include "game/construction/BuildingRequirements.h"
#include "game/construction/PurchasingMaterial.h"
#include "game/defence/Catapult.h"
#include "game/economy/BackPack.h"
#include "game/economy/CollectableScoreVisualizer.h"
#include "game/economy/Collector.h"
#include "game/match/GameProgress.h"
#include "game/match/ScoreManager.h"
#include "game/presentation/BaseAttackAlert.h"
#include "game/presentation/CurveMovement.h"

STONEWOOD_COMPONENT(Building, "Building");

void Building::Describe(TypeBuilder<Building>& t) {
    t.Field("teamId", &Building::teamId)
        .Doc("Side that builds this structure and whose progress it counts for (0 = player)");
    t.Field("health", &Building::health)
        .Doc("Hit points; the level gives the start, each finished stage sets it to 100, destroyed at 0 or below");
    t.Field("healthbar", &Building::healthbar).Required()
        .Doc("Floating bar that shows the health after each hit");
    t.Field("customHealthEvent", &Building::customHealthEvent)
        .Doc("Thresholds whose hooks fire on each hit that leaves health at or below them");
    t.Field("progressionEffect", &Building::progressionEffect)
        .Doc("Per cent added to the owner's progress per finished stage, and taken off when destroyed");
    t.Field("upgrades", &Building::upgrades)
        .Doc("Stages built one after another, each with its stone and wood price; at least one");
    t.Field("stoneMaterial", &Building::stoneMaterial)
        .Doc("Flying visual sent for every 3 stones paid; empty for none");
    t.Field("woodMaterial", &Building::woodMaterial)
        .Doc("Flying visual sent for every 3 woods paid; empty for none");
    t.Field("buildingRequirementsUi", &Building::buildingRequirementsUi).Required()
        .Doc("Panel showing the paid and required wood and stone of the current stage");
    t.State("currentUpgrade", &Building::currentUpgrade)
        .Doc("Index in upgrades of the stage under construction; the last once all are done");
    t.Field("onTakeDamage", &Building::onTakeDamage)
        .Doc("Fired on every hit that lands, except those flying in along a curve");
    t.Field("onConstructingStarts", &Building::onConstructingStarts)
        .Doc("Fired every frame while a builder is paying stone or wood");
    t.Field("onConstructingEnds", &Building::onConstructingEnds)
        .Doc("Fired every frame while nobody is paying");
    t.State("m_numberOfSpawnedObjects", &Building::m_numberOfSpawnedObjects)
        .Doc("Units paid since the last flying visual; one flies for every 3");
    t.Field("explosionPrefab", &Building::explosionPrefab)
        .Doc("Template placed at the building when it explodes; empty for none");
    t.State("m_delay", &Building::m_delay)
        .Doc("Clock time before which no further unit is taken (one per 0.05 seconds)");
    t.State("constructingWithStone", &Building::constructingWithStone)
        .Doc("True while the last payment step took a stone");
    t.State("constructingWithWood", &Building::constructingWithWood)
        .Doc("True while the last payment step took a wood");
    t.Field("buildingProgressVisualizer", &Building::buildingProgressVisualizer)
        .Doc("Pop-up showing the per cent gained when a player-side stage is finished; empty for none");
    t.Method("DestroyBuilding", &Building::DestroyBuilding);
    t.Method("Explode", &Building::Explode);
}

PurchaseAble* Building::CurrentUpgrade() {
    // The index is public, so both ends are checked. The pointer leads into the vector and holds
    // only while `upgrades` is not resized.
    if (currentUpgrade < 0 || currentUpgrade >= static_cast<int>(upgrades.size())) return nullptr;
    return &upgrades[static_cast<size_t>(currentUpgrade)];
}

const PurchaseAble* Building::CurrentUpgrade() const {
    return const_cast<Building*>(this)->CurrentUpgrade();
}

bool Building::IsStanding() const {
    const PurchaseAble* u = CurrentUpgrade();
    return u && u->done;
}

void Building::RefreshPanel() {
    const PurchaseAble* u = CurrentUpgrade();
    if (!u || !buildingRequirementsUi) return;
    // Wood comes before stone here, the reverse of the order in PurchaseAble; all four are ints,
    // so a swap would compile and fill the wrong rows.
    buildingRequirementsUi->UpdateUi(u->recievedWoods, u->requiredWood, u->recievedStones, u->requiredStone);
}

void Building::Start() {
    currentUpgrade = 0;
    // A building without stages cannot be built or hit; say so instead of failing later.
    if (upgrades.empty())
        Diag::Error("\"" + gameObject()->Path() + "\" > Building > upgrades: needs at least one stage");
    RefreshPanel();
}

void Building::Update() {
    // The flags keep their value between payment steps, so the start hook goes on firing in frames
    // where the delay lets no unit through.
    if (constructingWithStone || constructingWithWood)
        onConstructingStarts.Invoke();
    else
        onConstructingEnds.Invoke();
}

void Building::OnTriggerEnter(Collider& other) {
    // Fireballs, and anything else that flies along a curve, hit for 20 without the damage hook.
    if (other.gameObject()->GetComponent<CurveMovement>()) TakeDamage(20, true);
}

void Building::OnTriggerExit(Collider& other) {
    Collector* c = other.gameObject()->GetComponent<Collector>();
    if (c && c->teamId == teamId) {
        // No stay step runs for a builder who has left, so the flags must be cleared here or
        // Update would go on firing onConstructingStarts.
        constructingWithStone = false;
        constructingWithWood = false;
    }
}

void Building::OnTriggerStay(Collider& other) {
    Collector* c = other.gameObject()->GetComponent<Collector>();
    if (!c) return;
    float now = Time::time();
    // One clock serves all collectors in the volume. A step at 10.00 sets the delay to 10.05, and
    // calls up to and including that time return without touching the flags.
    if (m_delay >= now) return;

    BackPack* b = c->backpack.get();
    PurchaseAble* u = CurrentUpgrade();
    if (u && b && !u->done && b->teamId == teamId) {
        // Stone and wood are handled independently, so one step can take a unit of each. With 2
        // stones and 1 wood asked and enough in the backpack, step one takes both kinds, step two
        // takes the last stone and completes the stage.
        if (u->recievedStones < u->requiredStone) {
            if (b->stones >= 1 && b->RequestResource(ResourceType::Stone, 1)) {
                // Stones and woods share this counter, and the third unit picks the visual: stone,
                // wood, stone sends a stone.
                if (++m_numberOfSpawnedObjects == 3) {
                    SpawnVisual(stoneMaterial, b->transform());
                    m_numberOfSpawnedObjects = 0;
                }
                ++u->recievedStones;
                constructingWithStone = true;
            } else {
                constructingWithStone = false;
            }
        } else {
            // Fires on each step that starts with the stone need already met, not on the one that
            // takes the last stone. A need of 0 counts as met from the first step.
            u->onRecievedRequiredStones.Invoke();
            constructingWithStone = false;
        }

        if (u->recievedWoods < u->requiredWood) {
            if (b->woods >= 1 && b->RequestResource(ResourceType::Wood, 1)) {
                if (++m_numberOfSpawnedObjects == 3) {
                    SpawnVisual(woodMaterial, b->transform());
                    m_numberOfSpawnedObjects = 0;
                }
                ++u->recievedWoods;
                constructingWithWood = true;
            } else {
                constructingWithWood = false;
            }
        } else {
            u->onRecievedRequiredWoods.Invoke();
            constructingWithWood = false;
        }

        if (u->recievedWoods == u->requiredWood && u->recievedStones == u->requiredStone) CompleteStage(other);

        // Draw the enemy catapult onto the site being built. The catapult decides for itself
        // whether the target is worth keeping.
        if (Catapult* catapult = FindObjectOfType<Catapult>())
            if (catapult->teamId != teamId) catapult->SetTarget(this);

        // Reads the current stage afresh: once CompleteStage has moved the index, the panel shows
        // the next stage's price.
        RefreshPanel();
    }
    m_delay = now + 0.05f;
}

void Building::CompleteStage(Collider& builder) {
    PurchaseAble* u = CurrentUpgrade();
    if (!u) return;
    // Set first, so that the stage already counts as standing when the hooks below run.
    u->done = true;
    if (AiBrain* brain = builder.gameObject()->GetComponent<AiBrain>()) {
        if (GameProgress::Instance) GameProgress::Instance->IncreaseEnemyProgress(progressionEffect);
        // A brain that cannot draw its next task must not stop the stage: the failure is dropped.
        (void)AiBrain::Attempt([&] { brain->TaskDone(); });
    } else if (GameProgress::Instance) {
        GameProgress::Instance->IncreasePlayerProgress(progressionEffect);
    }
    if (buildingRequirementsUi) buildingRequirementsUi->Done();
    health = 100;
    constructingWithStone = false;
    constructingWithWood = false;
    if (teamId == 0 && buildingProgressVisualizer) {
        Vector3 p = transform()->position();
        float u1 = Random::Range(-0.5f, 0.5f);
        float u2 = Random::Range(-0.5f, 0.5f);
        GameObject* popUp = world().Instantiate(*buildingProgressVisualizer, Vector3(p.x + u1, p.y + 1.25f, p.z + u2),
                                                Quaternion(0, 0, 0, 0));
        if (auto* score = popUp ? popUp->GetComponent<CollectableScoreVisualizer>() : nullptr)
            score->SetScore("+" + std::to_string(progressionEffect) + "%", ResourceType::Stone);
    }
    // The hook may reach back into this building; `u` stays valid, the list is never resized.
    u->onDone.Invoke();
    // The last stage keeps its index. With three stages it runs 0, 1, 2 and stays at 2, whose
    // `done` then ends payment and lets hits land. Before that the index points at an unpaid
    // stage, so hits are ignored until it is finished too.
    if (currentUpgrade + 1 < static_cast<int>(upgrades.size())) ++currentUpgrade;
}

// The visual starts up to half a unit from the backpack in x and z, at its height, and gets this
// building as target. A template without PurchasingMaterial still appears but is given no target.
void Building::SpawnVisual(const TemplateRef& material, const Transform* backpack) {
    if (!material || !backpack) return;
    Vector3 p = backpack->position();
    float u1 = Random::Range(-0.5f, 0.5f);
    float u2 = Random::Range(-0.5f, 0.5f);
    GameObject* visual = world().Instantiate(*material, Vector3(p.x + u1, p.y, p.z + u2), Quaternion(0, 0, 0, 0));
    if (auto* m = visual ? visual->GetComponent<PurchasingMaterial>() : nullptr) m->target = transform();
}

void Building::TakeDamage(int damage, bool ignoreEvent) {
    if (ScoreManager::Instance && (ScoreManager::Instance->won || ScoreManager::Instance->lost)) return;
    if (!IsStanding()) return;
    if (teamId == 0 && BaseAttackAlert::Instance) BaseAttackAlert::Instance->ShowAlert();
    health = Saturate::Sub(health, damage);
    if (!ignoreEvent) onTakeDamage.Invoke();
    if (healthbar) {
        if (healthbar->healthSlider) healthbar->healthSlider->SetValue(static_cast<float>(health));
        healthbar->ShowSlider();
    }
    // Thresholds are compared with the health left. From 50, a hit of 20 leaves 30: thresholds 50
    // and 30 fire, 25 does not, and those two fire again on the next hit that lands.
    for (const CustomHealthEvents& e : customHealthEvent)
        if (e.triggerOnThisValue >= health) e._event.Invoke();
    // Comes last, so the bar and the hooks have seen the new health. DestroyBuilding clears
    // `done`, so IsStanding turns away further hits until the first stage is paid again.
    if (health <= 0) DestroyBuilding();
}

void Building::DestroyBuilding() {
    // All stages are reset, not just the current one: construction restarts at index 0, and a
    // stage left done would accept no payment.
    for (PurchaseAble& stage : upgrades) {
        stage.done = false;
        stage.recievedStones = 0;
        stage.recievedWoods = 0;
    }
    if (GameProgress::Instance) {
        if (teamId != 0)
            GameProgress::Instance->DecreaseEnemyProgress(progressionEffect);
        else
            GameProgress::Instance->DecreasePlayerProgress(progressionEffect);
    }
    currentUpgrade = 0;
    if (buildingRequirementsUi) buildingRequirementsUi->ShowRequierementsUI();
}

// Only places the effect; health, stages and progress stay as they are, and DestroyBuilding does
// not call it.
void Building::Explode() {
    if (explosionPrefab) world().Instantiate(*explosionPrefab, transform()->position(), Quaternion(0, 0, 0, 0));
}
