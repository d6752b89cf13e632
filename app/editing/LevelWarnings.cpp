/*
 * Checks a loaded scene for things that make no sense in play and returns a line of text for each.
 * It builds rectangles from the navigation surfaces and tests the placed objects against them,
 * then goes through the prices of building stages and purchase zones. The pass over the buildings
 * also adds up what each side can earn, so it has to come before the progress check that reads
 * those sums. Named ties each object to its source through the map from FieldEdit::Sources.
 */
#include "app/editing/LevelWarnings.h"

#include <algorithm>
#include <map>

#include "app/editing/FieldEdit.h"
#include "engine/core/Format.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/scene/World.h"
#include "game/construction/BlackSmith.h"
#include "game/construction/Building.h"
#include "game/construction/PurchasingTrigger.h"
#include "game/defence/ArrowTower2.h"
#include "game/defence/Catapult.h"
#include "game/economy/Collector.h"
#include "game/economy/DroppedResource.h"
#include "game/economy/Resource.h"
#include "game/economy/ToolTrigger.h"
#include "game/match/GameProgress.h"

namespace {

struct Field {
    float minX, maxX, minZ, maxZ;
    // The edges count as inside, and height plays no part.
    bool Holds(const Vector3& p) const { return p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ; }
};

// The object as a warning names it: its id (or its name) and what made it. Inner objects of a
// placed template carry the placement's id in front of their own ("p.hall.building").
std::string Named(const GameObject& go, const std::map<std::string, std::string>& sources) {
    std::string out = go.id.empty() ? "object \"" + go.name + "\"" : "#" + go.id;
    std::string id = go.id;
    // Looks for the nearest enclosing id with a source: "p.hall.door" is tried whole, then as
    // "p.hall", then as "p". When none is listed, the name is returned without a source.
    while (!id.empty()) {
        if (auto it = sources.find(id); it != sources.end()) return out + " (made by " + it->second + ")";
        auto dot = id.find_last_of('.');
        id = dot == std::string::npos ? "" : id.substr(0, dot);
    }
    return out;
}

// Adds each object once, even when it carries several of the checked types, so that it gets one
// position warning at most. The calls share one list for this reason.
template <class T>
void AddOwners(World& world, std::vector<GameObject*>& out) {
    for (T* c : world.FindObjectsOfType<T>(true))
        if (std::find(out.begin(), out.end(), c->gameObject()) == out.end()) out.push_back(c->gameObject());
}

}  // namespace

std::vector<std::string> LevelWarnings(World& world, const Json& doc, const std::string& file) {
    std::vector<std::string> out;
    const std::map<std::string, std::string> sources = FieldEdit::Sources(doc);
    auto warn = [&](const std::string& text) { out.push_back(file + ": warning: " + text); };

    // The walkable field: the navigation mesh's rectangles (the fences stand on their edges).
    std::vector<Field> fields;
    for (NavMeshSurface* s : world.FindObjectsOfType<NavMeshSurface>(true)) {
        // The position is the middle of the rectangle and size its full extent: a middle of x 10
        // with a size of 40 runs from -10 to 30. The surface's rotation is not taken into account.
        Vector3 c = s->transform()->position();
        fields.push_back({c.x - s->size.x / 2, c.x + s->size.x / 2, c.z - s->size.z / 2, c.z + s->size.z / 2});
    }
    // With no navigation surface there is no field to be outside of, and every object would be
    // reported, so the check is skipped.
    if (!fields.empty()) {
        std::vector<GameObject*> placed;
        AddOwners<Resource>(world, placed);
        AddOwners<Building>(world, placed);
        AddOwners<PurchasingTrigger>(world, placed);
        AddOwners<ToolTrigger>(world, placed);
        AddOwners<ArrowTower2>(world, placed);
        AddOwners<Catapult>(world, placed);
        AddOwners<BlackSmith>(world, placed);
        AddOwners<DroppedResource>(world, placed);
        AddOwners<Collector>(world, placed);
        // Standing in any one rectangle is enough to pass; this first one only supplies the
        // numbers quoted in the message.
        const Field& f = fields.front();
        for (GameObject* go : placed) {
            Vector3 p = go->transform()->position();
            if (std::any_of(fields.begin(), fields.end(), [&](const Field& field) { return field.Holds(p); })) continue;
            warn(Named(*go, sources) + " at x " + FormatNumber(p.x) + ", z " + FormatNumber(p.z) +
                 " stands outside the navigation mesh and the fence (the field runs from x " + FormatNumber(f.minX) + " to " +
                 FormatNumber(f.maxX) + " and z " + FormatNumber(f.minZ) + " to " + FormatNumber(f.maxZ) +
                 "): nobody can reach it");
        }
    }

    // Prices.
    std::map<int, int> reachable;  // side -> the most progress its buildings can give
    std::map<int, std::string> sideBuildings;
    for (Building* b : world.FindObjectsOfType<Building>(true)) {
        const std::string who = Named(*b->gameObject(), sources);
        for (size_t i = 0; i < b->upgrades.size(); ++i) {
            const PurchaseAble& u = b->upgrades[i];
            std::string stage = who + " > Building > upgrades[" + std::to_string(i) + "]: ";
            // A negative price is tested first, so stone -5 with wood 0 gets this warning alone.
            // The other branch needs both to be 0: a stage costing only wood passes.
            if (u.requiredStone < 0 || u.requiredWood < 0)
                warn(stage + "a negative price (stone " + std::to_string(u.requiredStone) + ", wood " +
                     std::to_string(u.requiredWood) + "): the stage can never be paid as meant");
            else if (u.requiredStone == 0 && u.requiredWood == 0)
                warn(stage + "costs nothing (stone 0, wood 0): it is done the moment a builder steps on the site");
        }
        // The effect counts once per stage, so an effect of 30 with 3 stages adds 90. A side not
        // seen before starts from 0.
        reachable[b->teamId] += b->progressionEffect * static_cast<int>(b->upgrades.size());
        sideBuildings[b->teamId] += (sideBuildings[b->teamId].empty() ? "" : ", ") + who;
    }
    for (PurchasingTrigger* t : world.FindObjectsOfType<PurchasingTrigger>(true))
        if (t->requiredGold() < 0)
            warn(Named(*t->gameObject(), sources) + " > PurchasingTrigger > _requiredGold: a negative price (" +
                 std::to_string(t->requiredGold()) + " gold)");

    // Progress: every stage of every building of a side together must fill its bar.
    if (!world.FindObjectsOfType<GameProgress>(true).empty()) {
        // Only sides 0 and 1 are judged; sums gathered under another teamId are not looked at.
        for (int side : {0, 1}) {
            int most = reachable.count(side) ? reachable[side] : 0;
            // Reaching the bar exactly is enough: against a full bar of 100, four stages of 25
            // pass and four of 24, giving 96, are reported.
            if (most >= static_cast<int>(GameProgress::kFullProgress)) continue;
            warn(std::string(side == 0 ? "the player" : "the opponent") + " can never reach " +
                 FormatNumber(GameProgress::kFullProgress) + " progress: every stage of its buildings gives " +
                 std::to_string(most) + " in all" +
                 (sideBuildings.count(side) ? " (" + sideBuildings[side] + ": progressionEffect times stages)" : " (it has no building)"));
        }
    }
    return out;
}
