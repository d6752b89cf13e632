// What the debug overlay (F1) draws, gathered without a window: the navigation mesh of a real
// level and the components' editor guides.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationWorld.h"
#include "game/construction/Building.h"
#include "game/construction/PurchasingTrigger.h"
#include "game/defence/ArrowTower.h"
#include "game/defence/ArrowTower2.h"
#include "game/presentation/Curve.h"
#include "game/presentation/CurveMovement.h"
#include "game/presentation/CurveVisualizer.h"
#include "game/presentation/EscapePoint.h"
#include "app/viewer/OverlayGeometry.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace overlay_geometry_test {

namespace {

using Vertex = OverlayGeometry::Vertex;

bool Same(const Color& a, const Color& b) { return a == b; }

// Vertices of one colour lying on the sphere of `radius` around `centre`.
size_t CountOnSphere(const std::vector<Vertex>& vs, const Color& c, const Vector3& centre, float radius) {
    size_t n = 0;
    for (const Vertex& v : vs)
        if (Same(v.c, c) && std::fabs((v.p - centre).magnitude() - radius) < 1e-3f) ++n;
    return n;
}

// The components of a kind that draw their guide: enabled, on active objects.
template <class T>
std::vector<T*> Drawn(World& w) {
    std::vector<T*> out;
    for (T* c : w.FindObjectsOfType<T>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

size_t CountColour(const std::vector<Vertex>& vs, const Color& c) {
    size_t n = 0;
    for (const Vertex& v : vs) n += Same(v.c, c);
    return n;
}

// Level 000 as the game loads it, with its navigation mesh baked (not cached, so that nothing is
// written outside the test).
struct Level000 : ::testing::Test {
    SceneFixture f{R"({"objects": []})"};
    NavigationWorld* nav = nullptr;
    void SetUp() override {
        nav = f.world.GetSystem<NavigationWorld>();
        ASSERT_NE(nav, nullptr);
        nav->SetCacheDirectory({});
        f.world.LoadScene("000");
        f.Step(2);
        ASSERT_EQ(f.world.sceneName, "000");
        ASSERT_TRUE(nav->hasNavMesh()) << nav->lastError();
    }
};

TEST_F(Level000, TheNavigationMeshIsDrawnAsFilledPolygonsWithOutlinesOnTheGround) {
    OverlayGeometry g;
    Overlay::AddNavMesh(f.world, g);
    auto polygons = nav->Polygons();
    ASSERT_EQ(static_cast<int>(polygons.size()), nav->polygonCount());
    ASSERT_GT(polygons.size(), 10u);

    // A fan per polygon and one edge per side, in the mesh's own layer (drawn depth-tested).
    size_t fan = 0, sides = 0;
    for (auto& p : polygons) {
        ASSERT_GE(p.size(), 3u);
        fan += p.size() - 2;
        sides += p.size();
    }
    EXPECT_EQ(g.mesh.triangles.size(), fan * 3);
    EXPECT_EQ(g.mesh.lines.size(), sides * 2);
    EXPECT_TRUE(g.guides.triangles.empty());
    EXPECT_TRUE(g.guides.lines.empty());
    EXPECT_EQ(CountColour(g.mesh.triangles, Overlay::kNavFill), g.mesh.triangles.size());
    EXPECT_EQ(CountColour(g.mesh.lines, Overlay::kNavEdge), g.mesh.lines.size());
    EXPECT_LT(Overlay::kNavFill.a, 1.0f);  // translucent: the ground shows through

    // Lying just above the level's 60 x 60 ground, on the mesh, covering most of it: the walkable
    // part is the ground less the obstacles and a margin of the agent's radius.
    double area = 0;
    for (size_t i = 0; i < g.mesh.triangles.size(); i += 3) {
        const Vector3 a = g.mesh.triangles[i].p, b = g.mesh.triangles[i + 1].p, c = g.mesh.triangles[i + 2].p;
        area += std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / 2;
        for (const Vector3& p : {a, b, c}) {
            EXPECT_GT(p.y, 0.0f);
            EXPECT_LT(p.y, 0.5f);
            EXPECT_LE(std::fabs(p.x), 30.01f);
            EXPECT_LE(std::fabs(p.z), 30.01f);
        }
    }
    EXPECT_GT(area, 0.6 * 60 * 60);
    EXPECT_LT(area, 60.0 * 60);
    for (auto& p : polygons) {
        Vector3 on;
        ASSERT_TRUE(nav->SamplePosition(p[0], on, 1.0f));
        EXPECT_LT((on - p[0]).magnitude(), 0.2f);
    }
}

TEST_F(Level000, EachGuideIsDrawnAtItsObjectWithItsSize) {
    f.Step(120);  // two seconds: the level's buildings, zones and towers stand
    OverlayGeometry g;
    Overlay::AddGuides(f.world, g);
    EXPECT_TRUE(g.mesh.triangles.empty());

    // A wire sphere is three rings of 24 segments; a solid one 8 bands of 16 quads, the caps halved.
    const size_t wire = 3 * 24 * 2, solid = (16 * 2 * (8 - 1)) * 3;
    // At least: symmetric layouts put a few points of one sphere on another's by chance; the
    // totals below show that nothing else is drawn.
    auto escapes = Drawn<EscapePoint>(f.world);
    ASSERT_FALSE(escapes.empty());
    for (EscapePoint* e : escapes) {
        ASSERT_GT(e->raidus, 0.0f);
        EXPECT_GE(CountOnSphere(g.guides.triangles, Overlay::kEscapePoint, e->transform()->position(), e->raidus), solid)
            << e->gameObject()->Path();
    }
    auto buildings = Drawn<Building>(f.world);
    ASSERT_FALSE(buildings.empty());
    for (Building* b : buildings)
        EXPECT_GE(CountOnSphere(g.guides.lines, Overlay::kBuilding, b->transform()->position(), b->transform()->localScale().z), wire)
            << b->gameObject()->Path();
    auto zones = Drawn<PurchasingTrigger>(f.world);
    ASSERT_FALSE(zones.empty());
    for (PurchasingTrigger* z : zones)
        EXPECT_GE(CountOnSphere(g.guides.triangles, Overlay::kPurchaseZone, z->transform()->position(), z->transform()->localScale().z),
                  solid)
            << z->gameObject()->Path();
    auto towers = Drawn<ArrowTower>(f.world);
    ASSERT_FALSE(towers.empty());
    for (ArrowTower* t : towers) {
        ASSERT_GT(t->attackRange(), 1.0f);
        EXPECT_GE(CountOnSphere(g.guides.lines, Overlay::kTower, t->transform()->position(), t->attackRange()), wire)
            << t->gameObject()->Path();
    }
    for (ArrowTower2* t : Drawn<ArrowTower2>(f.world))
        EXPECT_GE(CountOnSphere(g.guides.lines, Overlay::kTower, t->transform()->position(), 1.0f), wire) << t->gameObject()->Path();
    // Nothing else: every guide vertex belongs to one of the spheres above.
    size_t expectedLines = wire * (buildings.size() + towers.size() + Drawn<ArrowTower2>(f.world).size());
    EXPECT_EQ(g.guides.lines.size(), expectedLines);
    EXPECT_EQ(g.guides.triangles.size(), solid * (escapes.size() + zones.size()));
}

TEST_F(Level000, WalkingAgentsShowTheirPathFromWhereTheyStand) {
    // Play on until the opponent's leader walks somewhere (it gathers once the intro is over).
    auto anyWalking = [&] {
        for (NavMeshAgent* a : f.world.FindObjectsOfType<NavMeshAgent>())
            if (a->isActiveAndEnabled() && a->hasPath()) return true;
        return false;
    };
    while (!anyWalking() && f.world.time() < 60) f.Step();
    OverlayGeometry g;
    Overlay::AddAgentPaths(f.world, g);
    size_t walking = 0;
    for (NavMeshAgent* a : f.world.FindObjectsOfType<NavMeshAgent>()) {
        if (!a->isActiveAndEnabled() || !a->hasPath()) continue;
        ++walking;
        Vector3 at = a->transform()->position();
        bool starts = false;
        for (size_t i = 0; i < g.guides.lines.size(); i += 2) starts = starts || (g.guides.lines[i].p - at).magnitude() < 1e-4f;
        EXPECT_TRUE(starts) << a->gameObject()->Path();
    }
    ASSERT_GT(walking, 0u);
    EXPECT_EQ(CountColour(g.guides.lines, Overlay::kAgentPath), g.guides.lines.size());
}

// A curve mover whose control point the level placed off-centre, and a second, switched off.
const char* kCurves = R"({"objects": [
  {"id": "rig", "position": [100, 0, 0], "children": [
    {"id": "start", "position": [2, 0, 0]},
    {"id": "control", "position": [37, 3, 1]},
    {"id": "end", "position": [10, 0, 4]}]},
  {"id": "mover", "components": [
    {"type": "CurveMovement", "startPoint": "#start", "curveControlPoint": "#control", "endPoint": "#end", "_movementSpeed": 0},
    {"type": "CurveVisualizer", "curveMovement": "#mover:CurveMovement"}]},
  {"id": "off", "active": false, "components": [
    {"type": "CurveMovement", "startPoint": "#start", "curveControlPoint": "#control", "endPoint": "#end", "_movementSpeed": 0},
    {"type": "CurveVisualizer", "curveMovement": "#off:CurveMovement"}]},
  {"id": "flat", "components": [{"type": "EscapePoint", "raidus": 0}]}
]})";

TEST(OverlayGuides, ACurveShowsItsControlLegsInBlueAndItsPathInGreenOnTop) {
    SceneFixture f(kCurves);
    f.Step();
    OverlayGeometry g;
    Overlay::AddGuides(f.world, g);
    // Only the active visualizer; the escape point of radius 0 draws nothing.
    ASSERT_EQ(g.guides.lines.size(), (2 + 100) * 2u);
    EXPECT_TRUE(g.guides.triangles.empty());
    EXPECT_TRUE(g.mesh.lines.empty());

    // The control point sits midway along x between start and end (local 2 and 10 -> 4).
    const Vector3 p0(102, 0, 0), p1(104, 3, 1), p2(110, 0, 4);
    auto near = [](const Vector3& a, const Vector3& b) { return (a - b).magnitude() < 1e-4f; };
    EXPECT_TRUE(near(g.guides.lines[0].p, p0));
    EXPECT_TRUE(near(g.guides.lines[1].p, p1));
    EXPECT_TRUE(near(g.guides.lines[2].p, p1));
    EXPECT_TRUE(near(g.guides.lines[3].p, p2));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.guides.lines[i].c, Color::blue());
    // Then the curve as a chain in green from p0 up to t = 0.99.
    for (size_t i = 4; i < g.guides.lines.size(); ++i) EXPECT_EQ(g.guides.lines[i].c, Color::green());
    EXPECT_TRUE(near(g.guides.lines[4].p, p0));
    for (size_t i = 6; i < g.guides.lines.size(); i += 2) EXPECT_TRUE(near(g.guides.lines[i].p, g.guides.lines[i - 1].p)) << i;
    EXPECT_TRUE(near(g.guides.lines.back().p, Curve::QuadraticBezierCurves(p0, p1, p2, 0.99f)));
}

TEST(OverlayGuides, SpheresOfNoSizeOrBadSizeDrawNothing) {
    for (float r : {0.0f, -2.0f, std::nanf(""), INFINITY}) {
        OverlayGeometry::Layer layer;
        Overlay::WireSphere(layer, Vector3(1, 2, 3), r, Color::red());
        Overlay::SolidSphere(layer, Vector3(1, 2, 3), r, Color::red());
        EXPECT_TRUE(layer.lines.empty()) << r;
        EXPECT_TRUE(layer.triangles.empty()) << r;
    }
    OverlayGeometry::Layer layer;
    Overlay::WireSphere(layer, Vector3(1, 2, 3), 2.5f, Color::red());
    EXPECT_EQ(CountOnSphere(layer.lines, Color::red(), Vector3(1, 2, 3), 2.5f), layer.lines.size());
}

TEST(OverlayGuides, AWorldWithoutNavigationSurfaceHasNoMeshToShow) {
    SceneFixture f(R"({"objects": [{"id": "box", "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
    f.Step(2);
    OverlayGeometry g;
    Overlay::Collect(f.world, g);
    EXPECT_TRUE(g.mesh.triangles.empty());
    EXPECT_TRUE(g.mesh.lines.empty());
    // The trigger's wire box is there all the same: twelve edges.
    EXPECT_EQ(g.guides.lines.size(), 24u);
    EXPECT_EQ(CountColour(g.guides.lines, Overlay::kTrigger), 24u);
}

}  // namespace

}  // namespace overlay_geometry_test
