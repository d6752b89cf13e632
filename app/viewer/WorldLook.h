#pragma once
#include <vector>

#include "app/viewer/Renderer.h"
#include "engine/scene/Ref.h"

class Building;
class Shape;
class World;

// What the game's state says about how its models look, beyond the shapes the level turns on
// and off itself.
//
// Objects in a model take a role from their name: "Yield" shows while a resource node can be
// gathered and "Spent" while it waits to grow back; "Foundation" shows on a site with no stage
// built, "Ruin" where a building stood until it was destroyed (until it is built again).
// It draws nothing itself (no GL here), so tests can ask it.
class WorldLook {
public:
    // Once a frame, before asking about shapes: notes which buildings have stood.
    void Update(World& world);
    bool Shows(const Shape& shape) const;
    // A ring to lay on the ground round every purchase zone and building site, in its side's
    // colour.
    std::vector<Renderer::Item> Outlines(World& world) const;

private:
    bool Ruined(const Building& b) const;
    std::vector<Ref<Building>> m_stood;  // buildings that had a stage built since the level loaded
};
