#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace navigation_limits_test {

// Settings and positions far outside anything a level holds: the bake refuses them by name
// instead of overflowing its grid, and a point far from the mesh is answered without walking a
// search box as wide as the distance.

namespace {

NavMeshInput Square(float half, const NavMeshSettings& s = {}) {
    NavMeshInput in;
    in.settings = s;
    int a = in.AddVertex(-half, 0, -half), b = in.AddVertex(half, 0, -half);
    int c = in.AddVertex(half, 0, half), d = in.AddVertex(-half, 0, half);
    in.AddTriangle(a, c, b, true);
    in.AddTriangle(a, d, c, true);
    return in;
}

TEST(NavigationLimits, TheBakeRefusesSettingsItsGridCannotHold) {
    struct Case {
        const char* what;
        NavMeshInput input;
        std::string error;  // held by the message
    };
    auto with = [](auto set) {
        NavMeshSettings s;
        set(s);
        return s;
    };
    const std::vector<Case> cases = {
        {"huge cells", Square(10, with([](NavMeshSettings& s) { s.cellSize = 1e30f; })), "cellSize"},
        {"tiny cells", Square(10, with([](NavMeshSettings& s) { s.cellSize = 1e-6f; })), "cellSize"},
        {"a giant agent", Square(10, with([](NavMeshSettings& s) { s.agentHeight = 1e30f; })), "agentHeight"},
        {"a giant climb", Square(10, with([](NavMeshSettings& s) { s.agentMaxClimb = 1e30f; })), "agentMaxClimb"},
        {"not a number", Square(10, with([](NavMeshSettings& s) { s.agentRadius = NAN; })), "agentRadius"},
        {"ground of 3e38", Square(3e38f), "the ground is too large for the cell size (too many x too many cells)"},
        {"fine cells on wide ground", Square(1000, with([](NavMeshSettings& s) { s.cellSize = 0.01f; })),
         "the ground is too large for the cell size (2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        NavMeshData data = NavMeshBake::Build(c.input, error);
        EXPECT_EQ(data.bytes, nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_NE(NavMeshBake::Build(Square(10), error).bytes, nullptr) << error;
}

TEST(NavigationLimits, AnAgentFarFromTheMeshDoesNotHoldUpTheFrame) {
    World world;
    auto* nav = world.GetSystem<NavigationWorld>();
    nav->SetCacheDirectory({});
    GameObject* ground = world.CreateObject("Ground");
    ground->AddComponent<NavMeshSurface>()->size = {30, 0, 30};
    ASSERT_TRUE(nav->BuildNavMesh()) << nav->lastError();
    GameObject* go = world.CreateObject("Agent");
    auto* agent = go->AddComponent<NavMeshAgent>();
    world.Step(1.0f / 60);
    // Pushed out of the world; took minutes of one game second before.
    go->transform()->SetPosition({0, -2147483648.0f, 0});
    agent->SetDestination({5, 0, 5});
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);
    Vector3 onMesh;
    EXPECT_TRUE(nav->SamplePosition({3e9f, -2147483648.0f, -3e9f}, onMesh));
    EXPECT_NEAR(onMesh.x, 15, 1);
    EXPECT_NEAR(onMesh.z, -15, 1);
    EXPECT_FALSE(nav->SamplePosition({NAN, 0, 0}, onMesh));
    Diag::Take();
}

}  // namespace

}  // namespace navigation_limits_test
