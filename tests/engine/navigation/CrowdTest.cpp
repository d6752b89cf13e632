/*
 * Walks navigation agents over the shipped levels and over small fields baked on the spot, and
 * checks that they arrive, stay on the mesh and do not overlap. Field bakes its mesh in the
 * constructor, Agent adds walkers to it, and Run steps the world until a condition holds. The
 * level trips call Navigate directly instead, so that nothing but navigation moves. The last test
 * repeats its walks in Detour's own crowd on the same mesh and compares the arrival times.
 */
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/World.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace crowd_test {

namespace {

// Run and the frame limits below count 60 frames to the second, so they must change together with
// this.
constexpr float kDt = 1.0f / 60;

// Distance over the ground; height is left out.
float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
Vector3 Pos(NavMeshAgent* a) { return a->transform()->position(); }

// Whether `p` lies on the mesh (within rounding).
bool OnMesh(const NavigationWorld& nav, const Vector3& p) {
    Vector3 q;
    // A point on the mesh is sampled back to itself, give or take rounding. One lying 0.1 outside
    // an edge would come back about 0.1 away and fail, although it is within the search distance
    // of 0.5.
    return nav.SamplePosition(p, q, 0.5f) && Flat(p, q) < 1e-3f;
}

// A flat field with walls, for the crowd's own cases.
struct Field {
    World world;
    // Must stay below `world`: members are initialised in the order of declaration, and this one
    // asks the world for its system.
    NavigationWorld* nav = world.GetSystem<NavigationWorld>();

    // Each wall is a centre and a full size: {0, 1, 0} with {6, 2, 1} covers x -3 to 3 and z -0.5
    // to 0.5, standing on the ground. The mesh is baked once, at the end, so the walls have to be
    // known here.
    explicit Field(float size, const std::vector<std::pair<Vector3, Vector3>>& walls = {}) {
        nav->SetCacheDirectory({});
        GameObject* ground = world.CreateObject("Ground");
        auto* s = ground->AddComponent<NavMeshSurface>();
        s->size = {size, 0, size};
        s->agentRadius = 0.4f;
        s->cellSize = 0.2f;
        for (auto& [at, extent] : walls) {
            GameObject* w = world.CreateObject("Wall");
            w->transform()->SetPosition(at);
            w->AddComponent<BoxCollider>()->SetSize(extent);
            w->AddComponent<NavMeshObstacle>();
        }
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor. A test therefore goes on after a failed bake.
        EXPECT_TRUE(nav->BuildNavMesh()) << nav->lastError();
    }
    NavMeshAgent* Agent(const Vector3& at, float radius = 0.4f) {
        GameObject* go = world.CreateObject("Agent");
        go->transform()->SetPosition(at);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->radius = radius;
        return a;
    }
    // Frames until `done` (or the time is up); returns the seconds taken.
    float Run(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
        // `done` is asked after the step, so at least one frame runs even if it holds from the
        // start, and `each` also sees the final frame. Running out of time returns `seconds`
        // itself, which is no proof of arrival: callers check hasPath or the time as well.
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            world.Step(kDt);
            if (each) each();
            if (done()) return static_cast<float>(i + 1) * kDt;
        }
        return seconds;
    }
};

// ---------------------------------------------------------------- the shipped levels

struct Trip {
    const char* level;
    Vector3 from, to;
    // Becomes the walker's stoppingDistance; it may end this far from the goal, plus 0.1.
    float stopping;
    const char* what;
};

TEST(CrowdOnLevels, AgentsReachTheirGoalsAndNeverLeaveTheMesh) {
    const Trip trips[] = {
        {"000", {0, 0, -20}, {3, 0, 18}, 0, "base to base"},
        {"000", {-25, 0, -25}, {25, 0, 25}, 1.5f, "corner to corner, stopping short"},
        {"000", {5, 0, -18}, {5, 0, 90}, 0, "goal beyond the field"},
        {"001", {0, 0, -24}, {0, 0, 24}, 0, "across the ridge"},
        {"001", {-26, 0, 20}, {26, 0, -20}, 0.5f, "diagonal over the ridge"},
        {"001", {0, 0, 0}, {0, 40, 0}, 0, "goal high above the field"},
        {"002", {-10, 0, -12}, {-10, 0, 12}, 0, "through a ford"},
        {"002", {-25, 0, -10}, {25, 0, 12}, 0, "across both walls, fords at opposite ends"},
        {"002", {24, 0, 20}, {-24, 0, -20}, 1, "back across, stopping short"},
        {"002", {0, 0, -12}, {10, 0, 5}, 0, "goal inside the far wall"},
    };
    std::string loaded;
    std::unique_ptr<SceneFixture> f;
    for (const Trip& t : trips) {
        SCOPED_TRACE(std::string(t.level) + ": " + t.what);
        // The trips are grouped by level, so the ten of them need three loads. A level out of
        // order would still work, but would be loaded again.
        if (loaded != t.level) {
            f = std::make_unique<SceneFixture>(R"({"objects": []})");
            f->world.LoadScene(t.level);
            f->Step();
            loaded = t.level;
        }
        NavigationWorld* nav = f->world.GetSystem<NavigationWorld>();
        ASSERT_TRUE(nav && nav->hasNavMesh());
        GameObject* go = f->world.CreateObject("Walker");
        go->transform()->SetPosition(t.from);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->radius = 0.4f;
        a->stoppingDistance = t.stopping;
        nav->Navigate(kDt);  // into the crowd, onto the mesh
        ASSERT_TRUE(a->SetDestination(t.to));
        // Read back from the agent instead of using t.to, since some goals lie off the mesh, such
        // as z 90 beyond the field. The walker is held to the point the agent settled on.
        const Vector3 goal = a->destination();
        bool stayedOn = true;
        int frames = 0;
        // Only the navigation runs: the level's own agents stand where the scene put them.
        for (; frames < 90 * 60 && a->hasPath(); ++frames) {
            nav->Navigate(kDt);
            stayedOn = stayedOn && OnMesh(*nav, Pos(a));
        }
        EXPECT_FALSE(a->hasPath()) << "still walking, at " << Pos(a).x << ", " << Pos(a).z;
        EXPECT_LE(Flat(Pos(a), goal), t.stopping + 0.1f);
        EXPECT_TRUE(stayedOn);
        // The next trip may use the same world, where this walker would stand in the way.
        f->world.Destroy(go);
        f->Step();
    }
}

// ---------------------------------------------------------------- the crowd's own cases

TEST(Crowd, AgentsPushedAndDrivenAtWallsAndEdgesStayOnTheMesh) {
    Field field(16, {{{0, 1, 0}, {6, 2, 1}}, {{4, 1, 4}, {1, 2, 5}}});
    std::vector<NavMeshAgent*> agents;
    // Driven by velocity straight at the walls and over the edges of the field.
    const Vector3 driven[][2] = {{{0, 0, -3}, {0, 0, 4}},  {{-6, 0, 0}, {-5, 0, 0}}, {{6, 0, -6}, {3, 0, -3}},
                                 {{2, 0, 4}, {4, 0, 0.5f}}, {{0, 0, 6}, {0.3f, 0, -4}}};
    for (auto& d : driven) {
        NavMeshAgent* a = field.Agent(d[0]);
        a->SetVelocity(d[1]);
        agents.push_back(a);
    }
    // And a pack that walks through them to a corner, pushing.
    for (int i = 0; i < 6; ++i) {
        // Three columns by two rows: i = 4 gives x -5, z 5.
        NavMeshAgent* a = field.Agent({-6.0f + static_cast<float>(i % 3), 0, 6.0f - static_cast<float>(i / 3)});
        a->SetDestination({7, 0, -7});
        agents.push_back(a);
    }
    int off = 0;
    // The condition never holds, so all 480 frames run and each of the 11 agents is checked in
    // every one; `off` counts agents times frames off the mesh.
    field.Run(
        8, [] { return false; },
        [&] {
            for (NavMeshAgent* a : agents) off += !OnMesh(*field.nav, Pos(a));
        });
    EXPECT_EQ(off, 0);
}

TEST(Crowd, TwoAgentsHeadOnPassWithoutOverlapping) {
    // At 0 the two meet exactly head on, with nothing in their positions to favour a side.
    for (float offset : {0.0f, 0.05f, 0.3f}) {
        SCOPED_TRACE(offset);
        Field field(30);
        NavMeshAgent* a = field.Agent({-6, 0, 0});
        NavMeshAgent* b = field.Agent({6, 0, offset});
        a->SetDestination({6, 0, 0});
        b->SetDestination({-6, 0, offset});
        float closest = 1e9f;
        field.Run(
            15, [&] { return !a->hasPath() && !b->hasPath(); },
            [&] { closest = std::min(closest, Flat(Pos(a), Pos(b))); });
        // With radii of 0.4 the centres must stay 0.76 apart: touching is 0.8, and a tenth of a
        // radius is allowed for.
        EXPECT_GE(closest, a->radius + b->radius - 0.1f * a->radius);
        EXPECT_LT(Flat(Pos(a), {6, 0, 0}), 0.1f);
        EXPECT_LT(Flat(Pos(b), {-6, 0, offset}), 0.1f);
    }
}

TEST(Crowd, AWalkerGetsThroughAStandingGroup) {
    Field field(30);
    std::vector<NavMeshAgent*> group;
    for (int i = 0; i < 9; ++i)  // a block of three by three, shoulder to shoulder
        group.push_back(field.Agent({-0.9f + 0.9f * static_cast<float>(i % 3), 0, -0.9f + 0.9f * static_cast<float>(i / 3)}));
    // Lets the group settle before the walker comes. Its line, z = 0, runs through the middle row.
    field.Run(0.5f, [] { return false; });
    NavMeshAgent* walker = field.Agent({-8, 0, 0});
    walker->SetDestination({8, 0, 0});
    const float took = field.Run(20, [&] { return !walker->hasPath(); });
    EXPECT_FALSE(walker->hasPath());
    EXPECT_LT(Flat(Pos(walker), {8, 0, 0}), 0.1f);
    EXPECT_LT(took, 10.0f);  // 16 units at 3.5 a second, and the detour or the shoving
    for (NavMeshAgent* g : group) EXPECT_TRUE(g->velocity() == Vector3::zero());  // all standing again
}

// ---------------------------------------------------------------- beside Detour's crowd

// The same walk in Detour's crowd (the system library), on our mesh: seconds until the path
// left is within the stopping distance, as NavigationWorld decides arrival.
//
// Detour's sampler slows an agent down near any other agent (a second or more over 20 units
// with one standing two units beside the line, where ours keeps its speed), so the standing
// agents of the scenes below keep three and a half units or more from the walker's line.
float DetourArrival(const dtNavMesh* mesh, const Vector3& from, const Vector3& to, const NavMeshAgent& like,
                    const std::vector<Vector3>& standing) {
    dtNavMeshQuery query;
    query.init(mesh, 2048);
    dtQueryFilter filter;
    const float half[3] = {2, 4, 2};
    // Moves a point onto the mesh, looking up to 2 units to the sides and 4 up and down. The
    // reference stays 0 if no polygon is in reach.
    auto nearest = [&](const Vector3& p, float* out) {
        const float pos[3] = {p.x, p.y, p.z};
        dtPolyRef ref = 0;
        query.findNearestPoly(pos, half, &filter, &ref, out);
        return ref;
    };
    dtCrowd* crowd = dtAllocCrowd();
    // Detour's init takes a mesh that is not const, hence the cast. The crowd does not own the
    // mesh, so freeing the crowd leaves it to the field. There is room for 16 agents, the walker
    // included.
    crowd->init(16, NavigationWorld::kMaxAgentRadius, const_cast<dtNavMesh*>(mesh));
    dtCrowdAgentParams params{};
    params.radius = like.radius;
    params.height = like.height;
    params.maxAcceleration = like.acceleration;
    params.maxSpeed = like.speed;
    params.collisionQueryRange = like.radius * 12;
    params.pathOptimizationRange = like.radius * 30;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.separationWeight = 2;
    float p[3], t[3];
    for (const Vector3& s : standing) {
        nearest(s, p);
        // Without a move target these have nowhere to go and act as obstacles.
        crowd->addAgent(p, &params);
    }
    nearest(from, p);
    const int id = crowd->addAgent(p, &params);
    const dtPolyRef target = nearest(to, t);
    crowd->requestMoveTarget(id, target, t);
    // The answer if the walker does not arrive within the 3600 frames below.
    float seconds = 60;
    for (int frame = 1; frame <= 60 * 60; ++frame) {
        crowd->update(kDt, nullptr);
        const dtCrowdAgent* ag = crowd->getAgent(id);
        // Until the path request is answered there is no path to measure, but the frame still
        // counts towards the time.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        float rem = 0;
        Vector3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
        // Adds up the way from corner to corner: from (0, 0) by (3, 4) to (3, 10) it is 5 + 6 =
        // 11.
        for (int i = 0; i < ag->ncorners; ++i) {
            Vector3 c(ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]);
            rem += Flat(at, c);
            at = c;
        }
        // The corners cover only the next stretch of the path. If the last one is not the end, the
        // straight line to the target is added, which can be shorter than the real way. Testing
        // for 0 first also keeps the index from becoming -1.
        if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            const float* end = ag->corridor.getTarget();
            rem += Flat(at, {end[0], end[1], end[2]});
        }
        // The floor of 0.05 lets a walker with stopping distance 0 arrive without hitting the goal
        // exactly.
        if (rem <= std::max(like.stoppingDistance, 0.05f)) {
            seconds = static_cast<float>(frame) * kDt;
            break;
        }
    }
    dtFreeCrowd(crowd);
    return seconds;
}

TEST(CrowdBesideDetour, ArrivalTimesAgreeWithinATenth) {
    struct Scene {
        const char* what;
        std::vector<std::pair<Vector3, Vector3>> walls;
        Vector3 from, to;
        float stopping;
        std::vector<Vector3> standing;
    };
    // In the zigzag the first wall spans x -9 to 3 and the second -3 to 9, so the short way passes
    // the right end of one and then the left end of the other.
    const Scene scenes[] = {
        {"open ground", {}, {-10, 0, -3}, {10, 0, 4}, 0, {}},
        {"round a wall", {{{0, 1, 0}, {10, 2, 1}}}, {0, 0, -6}, {0, 0, 6}, 1, {}},
        {"through a gap", {{{-5, 1, 0}, {8, 2, 1}}, {{5.5f, 1, 0}, {7, 2, 1}}}, {-6, 0, -8}, {6, 0, 8}, 0, {}},
        {"a zigzag", {{{-3, 1, -3}, {12, 2, 1}}, {{3, 1, 3}, {12, 2, 1}}}, {5, 0, -8}, {-5, 0, 8}, 0.5f, {}},
        {"past a few standing", {}, {-10, 0, 0}, {10, 0, 0.5f}, 0, {{-4, 0, 3.5f}, {2, 0, -3.5f}, {6, 0, 4}}},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.what);
        Field field(24, s.walls);
        for (const Vector3& p : s.standing) field.Agent(p);
        NavMeshAgent* a = field.Agent(s.from);
        a->stoppingDistance = s.stopping;
        field.world.Step(kDt);  // placed on the mesh, as Detour's agent is
        ASSERT_TRUE(a->SetDestination(s.to));
        const float ours = field.Run(60, [&] { return !a->hasPath(); });
        const float theirs = DetourArrival(field.nav->navMesh(), s.from, s.to, *a, s.standing);
        // If both crowds ran out of time, both would report 60 and seem to agree; this rules it
        // out.
        EXPECT_LT(ours, 59.0f);
        EXPECT_NEAR(ours, theirs, 0.1f * theirs) << "ours " << ours << " s, Detour's " << theirs << " s";
    }
}

}  // namespace

}  // namespace crowd_test
