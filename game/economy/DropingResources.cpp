/*
 * Turns resource counts into loose pickup objects scattered around this one. The three public
 * drops differ only in where their counts come from: the caller, a building's current stage cost,
 * or a backpack. They all pass through DropResources, which checks `active` and hands each kind to
 * Drop. Drop creates the objects and gives each a landing point, and DroppedResource then does the
 * moving. Neither source is charged for what is dropped.
 */
#include "game/economy/DropingResources.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "game/construction/Building.h"
#include "game/economy/BackPack.h"
#include "game/economy/DroppedResource.h"

STONEWOOD_COMPONENT(DropingResources, "DropingResources");

void DropingResources::Describe(TypeBuilder<DropingResources>& t) {
    t.Field("active", &DropingResources::active).Doc("dropping is allowed; while false every drop does nothing");
    t.Field("_droppingWood", &DropingResources::_droppingWood).Doc("pickup template used for wood");
    t.Field("_droppingStone", &DropingResources::_droppingStone).Doc("pickup template used for stone");
    t.Field("_droppingGold", &DropingResources::_droppingGold).Doc("pickup template used for gold");
    t.Field("_spawnOffset", &DropingResources::_spawnOffset)
        .Doc("offset from this object where dropped pickups appear, in units");
    t.Field("_spawnRange", &DropingResources::_spawnRange)
        .Doc("half-width of the square around this object where pickups land, in units");
    t.Field("building", &DropingResources::building)
        .Doc("building whose current stage cost DropBuildingMaterials halves");
    t.Field("backPack", &DropingResources::backPack)
        .Doc("backpack whose wood, stone and gold DropBackPackMaterials halves (the backpack keeps its own)");
    t.Method("DropBuildingMaterials", &DropingResources::DropBuildingMaterials);
    t.Method("DropBackPackMaterials", &DropingResources::DropBackPackMaterials);
    t.Method("TestDropping", &DropingResources::TestDropping);
}

void DropingResources::DropResources(int woods, int stones, int golds) {
    if (!active) return;
    Drop(_droppingWood, woods);
    Drop(_droppingStone, stones);
    Drop(_droppingGold, golds);
}

void DropingResources::Drop(const TemplateRef& pickup, int count) {
    // The cap applies per kind and per call: half of 250 wood is 125, which becomes 100 pickups. A
    // zero or negative count makes none.
    count = std::min(count, kMaxPickupsPerKind);
    for (int i = 0; i < count && pickup; ++i) {
        const Vector3 at = transform()->position();
        // Built with the template's own pose, then moved: the pickup keeps the template's rotation.
        GameObject* go = world().Instantiate(*pickup);
        // Ends this kind only; DropResources still goes on to the next one.
        if (!go) return;
        go->transform()->SetPosition(at + _spawnOffset);
        // Both draws are made for every pickup, also one without a pickup component, so a
        // broken template does not shift the scatter of the others.
        const float r1 = Random::Range(-_spawnRange, _spawnRange);
        const float r2 = Random::Range(-_spawnRange, _spawnRange);
        if (auto* dropped = go->GetComponent<DroppedResource>()) {
            // No owner: it waits at its drop position until a character touches it.
            dropped->moveSpeed = 4;
            // The square is centred on this object, without `_spawnOffset`, at its own height. At
            // x = 10 with a range of 2, pickups land between x = 8 and 12. The speed of 4 lets the
            // 0.8 s drop phase cover about 3.2 units.
            dropped->spawnPose = Vector3(at.x + r1, at.y, at.z + r2);
        }
    }
}

void DropingResources::DropBuildingMaterials() {
    if (!active || !building) return;
    const PurchaseAble* stage = building->CurrentUpgrade();
    if (!stage) return;
    // Integer halves, rounding toward zero.
    DropResources(stage->requiredWood / 2, stage->requiredStone / 2, 0);
}

void DropingResources::DropBackPackMaterials() {
    if (!active || !backPack) return;
    // These are numbers of pickups, not amounts: each pickup draws its own value when collected.
    DropResources(backPack->woods / 2, backPack->stones / 2, backPack->golds / 2);
}

void DropingResources::TestDropping() { DropResources(25, 25, 25); }
