// Our build of Detour's crowd (third_party/detourcrowd, namespace swcrowd) skips work whose
// result it knows; the system library's crowd computes everything. Both run side by side on one
// mesh with the same agents and the same requests, and every agent must come out of every update
// the same, bit for bit.
#include <gtest/gtest.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>
#include <sstream>
#include <string>

#include "engine/core/Random.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "third_party/detourcrowd/Include/DetourCrowd.h"

namespace crowd_matches_detour_test {

namespace {

template <class T>
bool SameBits(const T* a, const T* b, int n) {
    return n <= 0 || std::memcmp(a, b, sizeof(T) * static_cast<size_t>(n)) == 0;
}

// The first field in which two agents differ, or "" when they are the same.
template <class A, class B>
std::string Difference(const A& a, const B& b) {
    if (a.active != b.active) return "active";
    if (!a.active) return "";
    if (a.state != b.state) return "state";
    if (a.targetState != b.targetState) return "targetState";
    if (a.partial != b.partial) return "partial";
    if (!SameBits(a.npos, b.npos, 3)) return "npos";
    if (!SameBits(a.vel, b.vel, 3)) return "vel";
    if (!SameBits(a.dvel, b.dvel, 3)) return "dvel";
    if (!SameBits(a.nvel, b.nvel, 3)) return "nvel";
    if (!SameBits(a.disp, b.disp, 3)) return "disp";
    if (!SameBits(&a.desiredSpeed, &b.desiredSpeed, 1)) return "desiredSpeed";
    if (a.nneis != b.nneis) return "nneis";
    for (int i = 0; i < a.nneis; ++i)
        if (a.neis[i].idx != b.neis[i].idx || !SameBits(&a.neis[i].dist, &b.neis[i].dist, 1)) return "neis";
    if (a.ncorners != b.ncorners) return "ncorners";
    if (!SameBits(a.cornerVerts, b.cornerVerts, a.ncorners * 3) || !SameBits(a.cornerFlags, b.cornerFlags, a.ncorners) ||
        !SameBits(a.cornerPolys, b.cornerPolys, a.ncorners))
        return "corners";
    if (a.targetRef != b.targetRef || !SameBits(a.targetPos, b.targetPos, 3)) return "target";
    if (!SameBits(&a.targetReplanTime, &b.targetReplanTime, 1) || !SameBits(&a.topologyOptTime, &b.topologyOptTime, 1))
        return "timers";
    const int n = a.corridor.getPathCount();
    if (n != b.corridor.getPathCount() || !SameBits(a.corridor.getPath(), b.corridor.getPath(), n)) return "corridor path";
    if (!SameBits(a.corridor.getPos(), b.corridor.getPos(), 3) || !SameBits(a.corridor.getTarget(), b.corridor.getTarget(), 3))
        return "corridor ends";
    const int s = a.boundary.getSegmentCount();
    if (s != b.boundary.getSegmentCount() || !SameBits(a.boundary.getCenter(), b.boundary.getCenter(), 3)) return "boundary";
    for (int i = 0; i < s; ++i)
        if (!SameBits(a.boundary.getSegment(i), b.boundary.getSegment(i), 6)) return "boundary segments";
    return "";
}

// A 30 x 30 floor with three boxes standing on it, baked as the game bakes its levels.
dtNavMesh* BakeMesh() {
    NavMeshInput in;
    in.settings.agentRadius = 0.4f;
    in.settings.cellSize = 0.2f;
    const int g[4] = {in.AddVertex(-15, 0, -15), in.AddVertex(15, 0, -15), in.AddVertex(15, 0, 15), in.AddVertex(-15, 0, 15)};
    in.AddTriangle(g[0], g[2], g[1], true);
    in.AddTriangle(g[0], g[3], g[2], true);
    const float boxes[][4] = {{-4, 5, 3, 1}, {6, -2, 1, 4}, {-7, -6, 2, 2}};  // centre x, z, half sizes
    for (const auto& b : boxes) {
        int v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = in.AddVertex(b[0] + ((i & 1) ? b[2] : -b[2]), (i & 2) ? 2.0f : 0.0f, b[1] + ((i & 4) ? b[3] : -b[3]));
        static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (const auto& f : faces) {
            in.AddTriangle(v[f[0]], v[f[1]], v[f[2]], false);
            in.AddTriangle(v[f[0]], v[f[2]], v[f[3]], false);
        }
    }
    std::string error;
    NavMeshData data = NavMeshBake::Build(in, error);
    if (!data.bytes) {
        ADD_FAILURE() << "the test mesh does not bake: " << error;
        return nullptr;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    const int size = data.size;
    if (dtStatusFailed(mesh->init(data.Release(), size, DT_TILE_FREE_DATA))) {
        dtFreeNavMesh(mesh);
        ADD_FAILURE() << "Detour rejects the test mesh";
        return nullptr;
    }
    return mesh;
}

constexpr int kCapacity = 24;

// The two crowds, given every request alike.
struct Crowds {
    dtNavMesh* mesh = BakeMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    ::dtCrowd* detour = ::dtAllocCrowd();
    swcrowd::dtCrowd* ours = swcrowd::dtAllocCrowd();
    RandomGenerator rng{7};

    Crowds() {
        if (!mesh) return;
        query->init(mesh, 2048);
        detour->init(kCapacity, 2.0f, mesh);
        ours->init(kCapacity, 2.0f, mesh);
    }
    ~Crowds() {
        swcrowd::dtFreeCrowd(ours);
        ::dtFreeCrowd(detour);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    bool Nearest(float x, float z, dtPolyRef& ref, float* out) {
        const float p[3] = {x, 0, z}, half[3] = {2, 4, 2};
        dtQueryFilter filter;
        return dtStatusSucceed(query->findNearestPoly(p, half, &filter, &ref, out)) && ref;
    }
    int Add(float x, float z, float radius = 0.4f) {
        ::dtCrowdAgentParams a;
        std::memset(&a, 0, sizeof a);
        a.radius = radius;
        a.height = 2;
        a.maxAcceleration = 8;
        a.maxSpeed = 3.5f;
        a.collisionQueryRange = radius * 12;
        a.pathOptimizationRange = radius * 30;
        a.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        a.separationWeight = 2;
        swcrowd::dtCrowdAgentParams b;
        static_assert(sizeof a == sizeof b);
        std::memcpy(&b, &a, sizeof a);
        const float p[3] = {x, 0, z};
        const int i = detour->addAgent(p, &a);
        EXPECT_EQ(ours->addAgent(p, &b), i);
        return i;
    }
    void Remove(int i) {
        detour->removeAgent(i);
        ours->removeAgent(i);
    }
    void WalkTo(int i, float x, float z) {
        dtPolyRef ref = 0;
        float p[3];
        if (!Nearest(x, z, ref, p)) return;
        detour->requestMoveTarget(i, ref, p);
        ours->requestMoveTarget(i, ref, p);
    }
    void Drive(int i, float vx, float vz) {
        const float v[3] = {vx, 0, vz};
        detour->requestMoveVelocity(i, v);
        ours->requestMoveVelocity(i, v);
    }
    // As the game stops an agent that arrived: no target, and no velocity of any kind.
    void Stop(int i) {
        detour->resetMoveTarget(i);
        ours->resetMoveTarget(i);
        for (int k = 0; k < 3; ++k) {
            ::dtCrowdAgent* a = detour->getEditableAgent(i);
            swcrowd::dtCrowdAgent* b = ours->getEditableAgent(i);
            a->vel[k] = a->nvel[k] = a->dvel[k] = 0;
            b->vel[k] = b->nvel[k] = b->dvel[k] = 0;
        }
    }
    bool Active(int i) { return detour->getAgent(i)->active; }
    float Coord() { return rng.Range(-13.0f, 13.0f); }
    float North() { return rng.Range(1.5f, 13.0f); }  // clear of the group's cells (see below)
};

// With `told`, our crowd compares the mesh and its filters only when told of a change (the
// polygon below) or after handing out a filter (the filter below is changed without telling).
void WalkAlongside(bool told) {
    Crowds c;
    ASSERT_NE(c.mesh, nullptr);
    c.ours->setChangesTold(told);
    ASSERT_EQ(c.ours->getAgentCount(), c.detour->getAgentCount());
    // A standing group, two of them touching, in the south, where only the agents sent there
    // come (the others walk in the north: the crowd's neighbour grid has cells of 6 units, and
    // what moves in the cells around an agent makes it look for its neighbours again); walkers;
    // one driven by velocity; one standing against a box.
    for (int i = 0; i < 6; ++i) c.Add(0.9f * static_cast<float>(i % 3), -9.0f + 0.9f * static_cast<float>(i / 3));
    c.Add(0.3f, -9.0f);
    for (int i = 0; i < 6; ++i) c.WalkTo(c.Add(c.Coord(), c.North()), c.Coord(), c.North());
    c.Drive(c.Add(10, 10), -1.5f, 0.5f);
    c.Add(-4, 3.55f);
    int still = 0;
    dtPolyRef under = 0;
    unsigned short underFlags = 0;
    for (int u = 0; u < 4000; ++u) {
        if (u == 200) c.WalkTo(c.Add(-12, -8.6f), 12, -9.2f);  // right past the standing group
        // Agents of the group leave it: one comes back at once in its place, far away; one is
        // gone; one comes back at once exactly where it stood.
        if (u == 250) {
            c.Remove(4);
            EXPECT_EQ(c.Add(12, 12), 4);
        }
        if (u == 260) c.Remove(6);
        if (u == 270) {
            const float* p = c.ours->getAgent(5)->npos;
            const float at[3] = {p[0], p[1], p[2]};
            c.Remove(5);
            EXPECT_EQ(c.Add(at[0], at[2]), 5);
            EXPECT_TRUE(SameBits(c.ours->getAgent(5)->npos, at, 3));
        }
        if (u == 900) c.WalkTo(0, 0.9f, -8.1f);  // into the group
        if (u == 1500) {  // a polygon under the group leaves the mesh's filter, then comes back
            float p[3];
            ASSERT_TRUE(c.Nearest(0.9f, -9.0f, under, p));
            c.mesh->getPolyFlags(under, &underFlags);
            c.mesh->setPolyFlags(under, 0);
            c.ours->changed();
        }
        if (u == 1560) {
            c.mesh->setPolyFlags(under, underFlags);
            c.ours->changed();
        }
        if (u == 2000) {  // a filter that changes nothing is still a change
            c.detour->getEditableFilter(0)->setExcludeFlags(0x8000);
            c.ours->getEditableFilter(0)->setExcludeFlags(0x8000);
        }
        if (u > 300) {
            for (int i = 0; i < kCapacity; ++i) {
                const float r = c.rng.Value();
                if (!c.Active(i)) {
                    if (r < 0.004f) c.WalkTo(c.Add(c.Coord(), c.North(), c.rng.Range(0.3f, 0.6f)), c.Coord(), c.North());
                } else if (r < 0.006f) {
                    c.WalkTo(i, c.Coord(), c.North());
                } else if (r < 0.012f) {
                    c.Stop(i);
                } else if (r < 0.014f) {
                    c.Drive(i, 0, 0);  // brakes where it is
                } else if (r < 0.015f) {
                    c.Drive(i, c.rng.Range(-2.0f, 2.0f), c.rng.Range(-2.0f, 2.0f));
                } else if (r < 0.0155f) {
                    c.Remove(i);
                }
            }
        }
        c.detour->update(1.0f / 60, nullptr);
        c.ours->update(1.0f / 60, nullptr);
        still += c.ours->getStillAgentCount();
        ASSERT_EQ(c.ours->getVelocitySampleCount(), c.detour->getVelocitySampleCount()) << "update " << u;
        for (int i = 0; i < kCapacity; ++i) {
            const std::string d = Difference(*c.detour->getAgent(i), *c.ours->getAgent(i));
            ASSERT_EQ(d, "") << "agent " << i << " differs in " << d << " after update " << u;
        }
    }
    // Most of them stand most of the time, and the update knew it.
    EXPECT_GT(still, 4000 * 5);
}

TEST(CrowdMatchesDetour, EveryAgentIsTheSameAfterEveryUpdate) {
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "changes told" : "changes compared every update");
        WalkAlongside(told);
    }
}

}  // namespace

}  // namespace crowd_matches_detour_test
