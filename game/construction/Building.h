#pragma once
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Template.h"
#include "game/characters/CustomSlider.h"
#include "game/construction/PurchaseAble.h"

class BuildingRequirements;
class HealthBar;

// A structure of one side, built stage by stage with stone and wood by characters of that side
// standing in its trigger volume. Standing (current stage done) it can be hit; at 0 health every
// stage returns to unpaid and the owner's progress drops.
class Building : public Component {
public:
    int teamId = 0;
    int health = 100;  // not clamped
    Ref<HealthBar> healthbar;
    std::vector<CustomHealthEvents> customHealthEvent;
    int progressionEffect = 0;
    std::vector<PurchaseAble> upgrades;
    // Index into `upgrades` of the stage under construction (the last one once all are done).
    int currentUpgrade = 0;
    EventHook onTakeDamage;
    EventHook onConstructingStarts;
    EventHook onConstructingEnds;
    TemplateRef explosionPrefab;
    TemplateRef buildingProgressVisualizer;  // optional pop-up for side 0

    // The stage `currentUpgrade` names, or null while `upgrades` is empty.
    PurchaseAble* CurrentUpgrade();
    const PurchaseAble* CurrentUpgrade() const;
    // Standing: the current stage is done, so the building can be hit.
    bool IsStanding() const;

    void TakeDamage(int damage, bool ignoreEvent);
    void DestroyBuilding();
    void Explode();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Describe(TypeBuilder<Building>& t);

private:
    void CompleteStage(Collider& builder);
    void SpawnVisual(const TemplateRef& material, const Transform* backpack);
    void RefreshPanel();

    TemplateRef stoneMaterial;
    TemplateRef woodMaterial;
    Ref<BuildingRequirements> buildingRequirementsUi;
    int m_numberOfSpawnedObjects = 0;
    float m_delay = 0;
    bool constructingWithStone = false;
    bool constructingWithWood = false;
};
