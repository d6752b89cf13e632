#pragma once
#include <vector>

#include "engine/scene/Ref.h"

class Building;
class Renderer;
class Shape;
class World;

// What the game's state says about how its models look, beyond the shapes the level turns on
// and off itself.
//
// Objects in a model take a role from their name: "Yield" shows while a resource node can be
// gathered and "Spent" while it waits to grow back; "Foundation" shows on a site with no stage
// built, "Ruin" where a building stood until it was destroyed (until it is built again).
class WorldLook {
public:
    // Once a frame, before asking about shapes: notes which buildings have stood.
    void Update(World& world);
    bool Shows(const Shape& shape) const;
    // A ring on the ground round every purchase zone and building site, in its side's colour.
    void Outlines(World& world, Renderer& renderer) const;

private:
    bool Ruined(const Building& b) const;
    std::vector<Ref<Building>> m_stood;  // buildings that had a stage built since the level loaded
};
