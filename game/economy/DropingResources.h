#pragma once
#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

class BackPack;
class Building;

// Scatters ownerless pickups around itself when a level hook asks: given counts, half of a
// building's current stage cost, or half of a backpack's contents (the backpack keeps its own).
// They drop into a square of half-width `_spawnRange` and wait there for a character.
class DropingResources : public Component {
public:
    bool active = false;

    // One call makes at most this many pickups of each kind. A backpack that is never spent
    // grows with every pickup it takes, and its half, dropped at each death, would otherwise
    // come to thousands of pickups on one spot and then to more than memory holds.
    static constexpr int kMaxPickupsPerKind = 100;

    void DropResources(int woods, int stones, int golds);
    void DropBuildingMaterials();
    void DropBackPackMaterials();
    // A designer's test action: 25 of each kind.
    void TestDropping();

    static void Describe(TypeBuilder<DropingResources>& t);

private:
    void Drop(const TemplateRef& pickup, int count);

    TemplateRef _droppingWood;
    TemplateRef _droppingStone;
    TemplateRef _droppingGold;
    Vector3 _spawnOffset;
    float _spawnRange = 0;

public:
    Ref<Building> building;
    Ref<BackPack> backPack;
};
