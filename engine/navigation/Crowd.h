#pragma once
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

#include "engine/navigation/FlatPolygons.h"
#include "engine/navigation/LocalAvoidance.h"
#include "engine/navigation/PathCorridor.h"

// Agents walking one navigation mesh together: each follows the corners of its corridor (or a
// velocity it was given), keeps clear of the others by local avoidance and separation, and is
// pushed out of any overlap that is left; every step is a walk over the mesh surface, so no
// agent leaves the mesh.
//
// Only agents that move do work in an update. One that stands (no target, no velocity, at
// rest) is looked at once to be skipped, and is touched again only when a walker pushes it.
class Crowd {
public:
    struct Agent {
        bool active = false;
        float radius = 0.5f, height = 2, maxSpeed = 3.5f, maxAcceleration = 8;

        enum class Goal { None, Target, Velocity };
        Goal goal = Goal::None;
        bool braking = false;     // slows to a stand at its acceleration, keeping its goal
        bool targetFailed = false;
        PathCorridor corridor;
        float vel[3] = {0, 0, 0};      // actual velocity
        float wanted[3] = {0, 0, 0};   // requested velocity (Goal::Velocity)
        bool moved = false;            // the position changed in the last update
        bool lost = false;             // its polygon is no longer on the mesh: put it back on

        const float* position() const { return corridor.position(); }
    };

    // `flat` (may be null) tells the level polygons of the query's mesh.
    Crowd(const dtNavMeshQuery& query, const FlatPolygons* flat);

    // Adds an agent standing at `pos` on polygon `ref`; returns its id.
    int Add(dtPolyRef ref, const float* pos);
    void Remove(int id);
    Agent& agent(int id) { return m_agents[static_cast<size_t>(id)]; }
    const Agent& agent(int id) const { return m_agents[static_cast<size_t>(id)]; }

    // Walks to `pos` on polygon `ref`; the path is planned at once. False when no path starts.
    bool RequestTarget(int id, dtPolyRef ref, const float* pos);
    void RequestVelocity(int id, const float* v);
    // Drops the goal and stands at once.
    void Halt(int id);

    void Update(float dt);

    // Agents that did work in the last update.
    int walkingCount() const { return static_cast<int>(m_walkers.size()); }

    static constexpr int kMaxNeighbours = 6;

private:
    struct Neighbour {
        int id;
        float distSq;
    };
    void DesiredVelocity(Agent& a, float* dvel);
    void FindNeighbours(int self, Neighbour* out, int& count) const;
    static bool Walks(const Agent& a);

    const dtNavMeshQuery& m_query;
    const FlatPolygons* m_flat;
    dtQueryFilter m_filter;
    LocalAvoidance m_avoidance;
    std::vector<Agent> m_agents;
    std::vector<int> m_free;
    std::vector<int> m_active;  // ids of active agents, in the order they came
    // Per update.
    std::vector<int> m_walkers;
    std::vector<float> m_want;     // where each agent is pushed to, x and z, by id
    std::vector<float> m_push;     // displacement of each agent in a collision pass, by id
    std::vector<unsigned char> m_pushed;
    std::vector<Neighbour> m_neighbours;  // kMaxNeighbours per walker
    std::vector<int> m_neighbourCount;
};
