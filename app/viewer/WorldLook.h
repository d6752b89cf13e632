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
// Objects in a model take a role from their name (the table in ModelRoles.h): "Yield" shows
// while a resource node can be gathered and "Spent" while it waits to grow back; "Foundation"
// shows on a site with no stage built, "Ruin" where a building stood until it was destroyed
// (until it is built again).
// The work on a site shows as it is paid: scaffolding poles go up at the corners of the stage
// under construction, its walls rise with every unit paid, planks mark each level reached. A
// stage that completes bounces once and puffs dust at its foot; a building brought down throws
// debris and leaves smoke over its ruin.
//
// It draws nothing itself (no GL here), so tests can ask it.
class WorldLook {
public:
    // Once a frame, before asking about shapes: notes which buildings have stood, and which
    // stages were completed or lost since the last frame (at `clock`, the world's time).
    void Update(World& world, double clock = 0);
    bool Shows(const Shape& shape) const;
    // The scale, about the building's foot, of a shape of a building that just completed a
    // stage (identity otherwise).
    Mat4 Bounce(const Shape& shape) const;
    // The colour a shape is drawn in: the level's, except where a piece would leave the palette
    // (dark walls are stone, a station's dark pad and a sign's board are wood). `eye` is where
    // the view is from: a sign's board between it and the player is seen through.
    Color Colour(const Shape& shape, const Vector3& eye, const Vector3& player) const;
    // True for a shape of a standing building whose ground the player stands on: it is drawn
    // see-through, so that the player is seen as itself and not as a ghost inside walls.
    bool Encloses(const Shape& shape, const Vector3& player) const;
    // The tool each station hands out, lying on its rack.
    std::vector<Renderer::Item> Tools(World& world) const;
    // Scaffolding and the rising walls of every site with a stage partly paid, dust of the
    // stages just completed, debris and smoke of the buildings just brought down.
    std::vector<Renderer::Item> Effects(World& world) const;
    // A ring to lay on the ground round every purchase zone and building site, in its side's
    // colour.
    std::vector<Renderer::Item> Outlines(World& world) const;

private:
    struct Event {
        Ref<Building> building;
        double at;
        bool fell;  // brought down; else a stage completed
    };
    struct Count {
        Ref<Building> building;
        int done;
    };
    bool Ruined(const Building& b) const;
    std::vector<Ref<Building>> m_stood;  // buildings that had a stage built since the level loaded
    std::vector<Count> m_done;            // stages done, as last seen
    std::vector<Event> m_events;
    double m_clock = 0;
};
