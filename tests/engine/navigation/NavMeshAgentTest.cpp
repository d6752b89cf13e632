/*
 * Checks how agents follow paths over baked navigation meshes, and how those meshes are cached on
 * disk, by stepping small scenes at a simulated 60 frames a second and looking at where the agents
 * end up. A test places ground and obstacles first and bakes second, so that the mesh knows the
 * obstacles, then gives an agent a destination and lets the frame loop drive it. The cache tests
 * reuse the same scene helpers but point the navigation system at a real directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace nav_mesh_agent_test {

namespace {

class Navigation : public ::testing::Test {
protected:
    World world;
    // Belongs to `world` and is fetched from it during construction, so it must stay declared
    // after it.
    NavigationWorld* nav = world.GetSystem<NavigationWorld>();

    void SetUp() override { nav->SetCacheDirectory({}); }

    // `size` is the full edge length of a square centred on `at`: 30 covers -15 to 15 on x and z.
    // The baked radius of 0.4 equals the one `Agent` sets, so the mesh keeps the clearance the
    // agents need.
    GameObject* Ground(float size, const Vector3& at = {}) {
        GameObject* go = world.CreateObject("Ground");
        go->transform()->SetPosition(at);
        auto* s = go->AddComponent<NavMeshSurface>();
        s->size = {size, 0, size};
        s->agentRadius = 0.4f;
        s->cellSize = 0.2f;
        return go;
    }
    // `pos` is the centre and `size` the full extent: {0, 1, 0} with {10, 2, 1} spans x -5 to 5, y
    // 0 to 2 and z -0.5 to 0.5.
    GameObject* Wall(const Vector3& pos, const Vector3& size) {
        GameObject* go = world.CreateObject("Wall");
        go->transform()->SetPosition(pos);
        go->AddComponent<BoxCollider>()->SetSize(size);
        go->AddComponent<NavMeshObstacle>();
        return go;
    }
    NavMeshAgent* Agent(const Vector3& pos, float stopping = 0) {
        GameObject* go = world.CreateObject("Agent");
        go->transform()->SetPosition(pos);
        auto* a = go->AddComponent<NavMeshAgent>();
        a->radius = 0.4f;
        a->stoppingDistance = stopping;
        return a;
    }
    static Vector3 Pos(NavMeshAgent* a) { return a->transform()->position(); }
    // Drops the height, so a small vertical offset of the agent from the mesh does not count as
    // distance.
    static float Flat(const Vector3& a, const Vector3& b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }
    // Steps at 60 frames a second until `done` or the time runs out; returns the seconds taken.
    float Run(float seconds, const std::function<bool()>& done = {}, const std::function<void()>& each = {}) {
        int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            world.Step(1.0f / 60);
            // `each` runs before `done`, so the last frame is observed too. A timeout is not
            // reported as a failure; callers must assert on the path or position afterwards.
            if (each) each();
            if (done && done()) return static_cast<float>(i + 1) / 60;
        }
        return seconds;
    }
};

TEST_F(Navigation, AgentWalksAroundAnObstacleAndStopsWithinItsStoppingDistance) {
    Ground(30);
    Wall({0, 1, 0}, {10, 2, 1});  // between start and goal
    ASSERT_TRUE(nav->BuildNavMesh()) << nav->lastError();
    NavMeshAgent* a = Agent({0, 0, -5}, 1.0f);
    const Vector3 goal(0, 0, 5);
    ASSERT_TRUE(a->SetDestination(goal));

    float widest = 0;
    bool facedMotion = false;
    Run(
        20, [&] { return !a->hasPath(); },
        [&] {
            // The check below grows the wall by 0.3, which is 0.1 less than the agent's radius, to
            // leave some tolerance at the corners.
            Vector3 p = Pos(a);
            widest = std::max(widest, std::fabs(p.x));
            // Never inside the wall (nor within its radius of it).
            EXPECT_FALSE(std::fabs(p.x) < 5.0f + 0.3f && std::fabs(p.z) < 0.5f + 0.3f) << p.x << ", " << p.z;
            Vector3 v = a->velocity();
            // Facing is judged only near full speed. A dot product above 0.98 means within about
            // 11 degrees, and one such frame is enough.
            if (v.magnitude() > 0.9f * a->speed &&
                Vector3::Dot(a->transform()->forward(), Vector3(v.x, 0, v.z).normalized()) > 0.98f)
                facedMotion = true;
        });
    EXPECT_FALSE(a->hasPath());
    EXPECT_GT(widest, 5.0f);  // went round the end of the wall
    float d = Flat(Pos(a), goal);
    EXPECT_LE(d, 1.0f + 0.05f);
    EXPECT_GE(d, 1.0f - 0.3f);  // stopped on reaching the distance, not at the goal
    EXPECT_LE(a->remainingDistance(), 1.0f);
    EXPECT_TRUE(a->velocity() == Vector3::zero());
    EXPECT_TRUE(facedMotion);
    // And stays put.
    Vector3 rest = Pos(a);
    Run(1);
    EXPECT_LT(Vector3::Distance(rest, Pos(a)), 0.05f);
}

TEST_F(Navigation, TwoAgentsDoNotPassThroughEachOther) {
    Ground(30);
    ASSERT_TRUE(nav->BuildNavMesh()) << nav->lastError();
    NavMeshAgent* a = Agent({-5, 0, 0});
    // The 0.05 on z keeps the two from meeting exactly head-on.
    NavMeshAgent* b = Agent({5, 0, 0.05f});
    a->SetDestination({5, 0, 0});
    b->SetDestination({-5, 0, 0});
    float closest = 1e9f;
    Run(
        12, [&] { return !a->hasPath() && !b->hasPath(); },
        [&] { closest = std::min(closest, Flat(Pos(a), Pos(b))); });
    // With radii of 0.4 this demands 0.64 between centres, so a slight overlap passes, while
    // walking through each other would bring the distance close to 0.
    EXPECT_GE(closest, 0.8f * (a->radius + b->radius));
    EXPECT_LT(Flat(Pos(a), {5, 0, 0}), 0.3f);
    EXPECT_LT(Flat(Pos(b), {-5, 0, 0}), 0.3f);
}

TEST_F(Navigation, DestinationOffTheMeshGoesToTheNearestPoint) {
    Ground(20);  // x and z in [-10, 10]
    ASSERT_TRUE(nav->BuildNavMesh());
    NavMeshAgent* a = Agent({0, 0, 0});
    ASSERT_TRUE(a->SetDestination({40, 3, 2}));
    // `destination()` gives the point moved onto the mesh, not the one asked for. The band from
    // 8.5 to 10 allows for a mesh that ends an agent's radius short of the ground's edge.
    EXPECT_LE(a->destination().x, 10.0f);
    EXPECT_GT(a->destination().x, 8.5f);
    EXPECT_NEAR(a->destination().z, 2, 0.3f);
    Run(10, [&] { return !a->hasPath(); });
    EXPECT_LT(Flat(Pos(a), a->destination()), 0.1f);
    EXPECT_NEAR(Pos(a).y, 0, 0.2f);
}

TEST_F(Navigation, StopFlagAndZeroVelocityHoldTheAgent) {
    Ground(30);
    ASSERT_TRUE(nav->BuildNavMesh());
    NavMeshAgent* a = Agent({-8, 0, 0});
    a->SetDestination({8, 0, 0});
    Run(1);
    float x1 = Pos(a).x;
    EXPECT_GT(x1, -7.0f);
    a->isStopped = true;  // brakes, then stands
    // This second is for braking; only after it is the position taken that must then hold to a
    // millimetre.
    Run(1);
    float x2 = Pos(a).x;
    Run(1);
    EXPECT_NEAR(Pos(a).x, x2, 1e-3f);
    EXPECT_TRUE(a->velocity() == Vector3::zero());
    a->isStopped = false;  // walks on to the same destination
    Run(8, [&] { return !a->hasPath(); });
    EXPECT_NEAR(Pos(a).x, 8, 0.1f);

    a->SetDestination({-8, 0, 0});
    Run(0.5f);
    // Unlike `isStopped`, which keeps the path for later, this drops it, as the `hasPath` check
    // below shows.
    a->SetVelocity(Vector3::zero());  // stops at once, and stays stopped
    float x3 = Pos(a).x;
    Run(1);
    EXPECT_NEAR(Pos(a).x, x3, 0.05f);
    EXPECT_FALSE(a->hasPath());

    a->SetVelocity({0, 0, 2});  // driven by velocity
    Run(1);
    EXPECT_NEAR(Pos(a).z, 2, 0.2f);
}

TEST_F(Navigation, FollowingAMovingTargetAndRespawning) {
    Ground(40);
    ASSERT_TRUE(nav->BuildNavMesh());
    NavMeshAgent* a = Agent({0, 0, 0});
    a->speed = 5;
    // A target walking along x at 2 units a second, re-set every frame as a troop does.
    Vector3 target(0, 0, 6);
    // Over 240 frames the target gets from x = 0 to x = 8. The new destination is set after each
    // step, so the agent acts on it one frame later.
    Run(4, {}, [&] {
        target.x += 2.0f / 60;
        a->SetDestination(target);
    });
    EXPECT_LT(Flat(Pos(a), target), 0.6f);
    // A respawn moves the transform directly: the agent walks on from there.
    a->transform()->SetPosition({-10, 0, -10});
    a->SetDestination({-10, 0, 0});
    Run(5, [&] { return !a->hasPath(); });
    EXPECT_LT(Flat(Pos(a), {-10, 0, 0}), 0.1f);
    EXPECT_TRUE(a->Warp({100, 0, 100}));  // onto the nearest corner of the mesh
    // The ground's corner is at (20, 20). A mesh 0.4 short on both axes ends about 0.57 from it,
    // inside the limit of 1.
    EXPECT_LT(Flat(Pos(a), {20, 0, 20}), 1.0f);
}

TEST_F(Navigation, SceneLoadBuildsTheMeshAndWithoutGroundAgentsWalkStraight) {
    NavMeshAgent* a = Agent({0, 0, 0});
    // No ground at all: the agent walks straight, at its speed.
    a->SetDestination({3.5f, 0, 0});
    // 30 frames at 3.5 units a second make the 1.75 expected below.
    Run(0.5f);
    EXPECT_FALSE(nav->hasNavMesh());
    EXPECT_NEAR(Pos(a).x, 1.75f, 0.1f);
    Run(1.0f);
    EXPECT_NEAR(Pos(a).x, 3.5f, 0.06f);
    EXPECT_FALSE(a->hasPath());

    world.sceneLoader = [](World& w, const std::string&) {
        GameObject* g = w.CreateObject("Ground");
        g->AddComponent<NavMeshSurface>()->size = {10, 0, 10};
        return true;
    };
    // `BuildNavMesh` is never called here: the mesh has to come from the load and the step after
    // it.
    world.LoadScene("level");
    world.Step(1.0f / 60);
    EXPECT_TRUE(nav->hasNavMesh());
    EXPECT_GT(nav->polygonCount(), 0);
}

TEST_F(Navigation, ObstaclesOfEveryShapeAreCutOut) {
    Ground(20);
    Wall({-5, 1, 0}, {2, 2, 2});
    GameObject* pillar = world.CreateObject("Pillar");
    pillar->transform()->SetPosition({5, 0, 0});
    auto* cap = pillar->AddComponent<CapsuleCollider>();
    cap->SetRadius(1);
    cap->SetHeight(3);
    // Half the height, so the capsule stands on the ground from y = 0 to 3.
    cap->SetCenter({0, 1.5f, 0});
    pillar->AddComponent<NavMeshObstacle>();
    GameObject* zone = world.CreateObject("Zone");  // a trigger never blocks
    auto* trig = zone->AddComponent<BoxCollider>();
    trig->SetTrigger(true);
    trig->SetSize({2, 2, 2});
    zone->AddComponent<NavMeshObstacle>();
    ASSERT_TRUE(nav->BuildNavMesh());
    Vector3 hit;
    for (Vector3 blocked : {Vector3(-5, 0, 0), Vector3(5, 0, 0)}) {
        ASSERT_TRUE(nav->SamplePosition(blocked, hit));
        EXPECT_GT(Flat(hit, blocked), 0.9f) << blocked.x;  // pushed out of the obstacle
    }
    // The trigger zone lies over this point, so getting it back unmoved shows that the zone cut
    // nothing out.
    ASSERT_TRUE(nav->SamplePosition({0, 0, 0}, hit));
    EXPECT_LT(Flat(hit, {0, 0, 0}), 0.01f);
    std::vector<Vector3> corners;
    // The straight line along z = 0 runs through both obstacles; an unbent path would have at most
    // its two ends as corners.
    ASSERT_TRUE(nav->FindPath({-8, 0, 0}, {8, 0, 0}, corners));
    EXPECT_GE(corners.size(), 3u);  // bends around both
}

class NavMeshCache : public Navigation {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // Named after the test, so that tests do not share files, and emptied first in case an
        // earlier run left some behind.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("stonewood-navcache-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        nav->SetCacheDirectory(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Throws if the directory does not exist, so call it only after a bake has written there.
    static size_t Files(const std::filesystem::path& d) {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(d)) n += e.path().extension() == ".bin";
        return n;
    }
};

TEST_F(NavMeshCache, ABakedMeshIsReadBackUntilTheGeometryChanges) {
    Ground(20);
    GameObject* wall = Wall({0, 1, 0}, {6, 2, 1});
    ASSERT_TRUE(nav->BuildNavMesh());
    EXPECT_FALSE(nav->builtFromCache());
    EXPECT_EQ(Files(dir), 1u);
    int polys = nav->polygonCount();

    ASSERT_TRUE(nav->BuildNavMesh());  // same scene: read back
    EXPECT_TRUE(nav->builtFromCache());
    EXPECT_EQ(nav->polygonCount(), polys);

    wall->transform()->SetPosition({2, 1, 0});  // moved obstacle: baked anew
    ASSERT_TRUE(nav->BuildNavMesh());
    EXPECT_FALSE(nav->builtFromCache());
    // The file for the old position stays beside the new one.
    EXPECT_EQ(Files(dir), 2u);
}

TEST_F(NavMeshCache, DamagedFilesAndUnwritableDirectoriesFallBackToBaking) {
    Ground(20);
    ASSERT_TRUE(nav->BuildNavMesh());
    // Relies on the single bake above having left just one entry, since the iteration order is
    // unspecified.
    auto file = std::filesystem::directory_iterator(dir)->path();
    {
        // Opening for both reading and writing keeps the contents, where writing alone would empty
        // the file. The enclosing block closes the stream, so the bytes are on disk before the
        // next build reads them.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(60);
        f.put('\x7f');
        f.put('\x01');
    }
    ASSERT_TRUE(nav->BuildNavMesh());
    EXPECT_FALSE(nav->builtFromCache());  // rejected and baked again (and rewritten)
    // Only a rewritten file can be read back here, which proves that the damaged one was replaced
    // under the same name.
    ASSERT_TRUE(nav->BuildNavMesh());
    EXPECT_TRUE(nav->builtFromCache());

    std::filesystem::resize_file(file, 10);  // truncated
    ASSERT_TRUE(nav->BuildNavMesh());
    EXPECT_FALSE(nav->builtFromCache());

    // A cache "directory" that is a plain file: nothing can be written, the mesh still exists.
    std::filesystem::path blocker = dir / "blocker";
    std::ofstream(blocker) << "x";
    // A directory cannot be created beneath a plain file, so this fails even for a user with full
    // rights.
    nav->SetCacheDirectory(blocker / "sub");
    ASSERT_TRUE(nav->BuildNavMesh());
    EXPECT_FALSE(nav->builtFromCache());
    NavMeshAgent* a = Agent({0, 0, 0});
    a->SetDestination({3, 0, 0});
    Run(3, [&] { return !a->hasPath(); });
    EXPECT_LT(Flat(Pos(a), {3, 0, 0}), 0.1f);
}

}  // namespace

}  // namespace nav_mesh_agent_test
