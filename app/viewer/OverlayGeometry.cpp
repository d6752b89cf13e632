/*
 * Collects debug shapes from the live world into two layers: the navigation mesh goes into `mesh`;
 * colliders, agent paths and gameplay markers go into `guides`. `Collect` runs the four passes,
 * each of which looks up its own objects and leaves out inactive ones. They share the sphere and
 * circle helpers, which reduce everything to lines and triangles in world space.
 */
#include "app/viewer/OverlayGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"
#include "game/construction/Building.h"
#include "game/construction/PurchasingTrigger.h"
#include "game/defence/ArrowTower.h"
#include "game/defence/ArrowTower2.h"
#include "game/presentation/CurveVisualizer.h"
#include "game/presentation/EscapePoint.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kCircleSegments = 24;
constexpr float kNavLift = 0.06f;  // above the baked ground, below a character's feet

// A circle in the plane normal to `axis` (0: x, 1: y, 2: z).
void Circle(OverlayGeometry::Layer& out, const Vector3& c, float r, int axis, const Color& col) {
    // Point 24 lies at a full turn, back on point 0, so the last line closes the circle without a
    // special case.
    auto pt = [&](int i) {
        float a = kTwoPi * static_cast<float>(i) / kCircleSegments;
        float u = r * std::cos(a), v = r * std::sin(a);
        Vector3 p = c;
        if (axis == 1) { p.x += u; p.z += v; }
        else if (axis == 0) { p.y += u; p.z += v; }
        else { p.x += u; p.y += v; }
        return p;
    };
    for (int i = 0; i < kCircleSegments; ++i) out.Line(pt(i), pt(i + 1), col);
}

// The comparison already turns away NaN, zero and negative radii; `isfinite` is there for
// infinity, which would pass it.
bool Usable(float radius) { return std::isfinite(radius) && radius > 0; }

}  // namespace

namespace Overlay {

// Three circles about the world axes, 72 lines in all; an unusable radius draws nothing.
void WireSphere(OverlayGeometry::Layer& out, const Vector3& centre, float radius, const Color& c) {
    if (!Usable(radius)) return;
    for (int axis = 0; axis < 3; ++axis) Circle(out, centre, radius, axis, c);
}

void SolidSphere(OverlayGeometry::Layer& out, const Vector3& centre, float radius, const Color& c) {
    if (!Usable(radius)) return;
    const int rings = 8, segments = 16;
    // Ring 0 is the bottom pole and ring 8 the top one.
    auto pt = [&](int ring, int seg) {
        float theta = 3.14159265f * static_cast<float>(ring) / rings;
        float phi = kTwoPi * static_cast<float>(seg) / segments;
        return centre + Vector3(std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi)) * radius;
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int seg = 0; seg < segments; ++seg) {
            Vector3 a = pt(ring, seg), b = pt(ring, seg + 1), d = pt(ring + 1, seg), e = pt(ring + 1, seg + 1);
            // On the first ring a and b are the same point, on the last one d and e are, so each
            // pole loses its empty triangle: 16 x (2 x 8 - 2) = 224 remain.
            if (ring > 0) out.Triangle(a, b, e, c);
            if (ring + 1 < rings) out.Triangle(a, e, d, c);
        }
}

void AddNavMesh(World& world, OverlayGeometry& out) {
    auto* nav = world.GetSystem<NavigationWorld>();
    if (!nav || !nav->hasNavMesh()) return;
    const Vector3 lift(0, kNavLift, 0);
    for (const auto& poly : nav->Polygons()) {
        if (poly.size() < 3) continue;
        // A fan from the first corner, which fills the outline correctly only for convex polygons.
        // Five corners give three triangles.
        for (size_t i = 1; i + 1 < poly.size(); ++i) out.mesh.Triangle(poly[0] + lift, poly[i] + lift, poly[i + 1] + lift, kNavFill);
        // Edges sit at 1.5 times the lift, 0.09 against 0.06, so that the fill does not cover or
        // flicker through them. The modulo joins the last corner to the first.
        for (size_t i = 0; i < poly.size(); ++i)
            out.mesh.Line(poly[i] + lift * 1.5f, poly[(i + 1) % poly.size()] + lift * 1.5f, kNavEdge);
    }
}

void AddColliders(World& world, OverlayGeometry& out) {
    for (Collider* c : world.FindObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled()) continue;
        const Color& col = c->isTrigger() ? kTrigger : kSolid;
        Transform* t = c->transform();
        Vector3 s = t->lossyScale();
        Vector3 centre = t->TransformPoint(c->center());
        if (auto* b = dynamic_cast<BoxCollider*>(c)) {
            // Half the size after scaling, axis by axis: size (2, 1, 4) at scale (1, 2, 1) gives
            // (1, 1, 2). The rotation is applied afterwards, to each corner.
            Vector3 h = Vector3::Scale(b->size(), s) * 0.5f;
            Quaternion q = t->rotation();
            Vector3 corners[8];
            // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
            // (binary 101) is +x, -y, +z.
            for (int i = 0; i < 8; ++i)
                corners[i] = centre + q * Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
            // Each edge joins two corners whose numbers differ in one bit: four along x, then four
            // along y, then four along z. The table depends on the corner numbering above.
            const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
            for (auto& e : edges) out.guides.Line(corners[e[0]], corners[e[1]], col);
        } else {
            // Kept, unscaled, for a collider of none of the types below.
            float radius = 0.5f;
            // A sphere grows with its largest axis, the upright shapes only with x and z. At scale
            // (2, 3, 1) a radius of 0.5 becomes 1.5 for a sphere and 1 for a capsule.
            if (auto* sp = dynamic_cast<SphereCollider*>(c)) radius = sp->radius() * std::max({s.x, s.y, s.z});
            else if (auto* cp = dynamic_cast<CapsuleCollider*>(c)) radius = cp->radius() * std::max(s.x, s.z);
            else if (auto* cc = dynamic_cast<CharacterController*>(c)) radius = cc->radius() * std::max(s.x, s.z);
            // One level circle and one upright circle show the centre and radius; a capsule's
            // height and tilt are not drawn.
            Circle(out.guides, centre, radius, 1, col);
            Circle(out.guides, centre, radius, 0, col);
        }
    }
}

void AddAgentPaths(World& world, OverlayGeometry& out) {
    auto* nav = world.GetSystem<NavigationWorld>();
    if (!nav) return;
    std::vector<Vector3> corners;
    for (NavMeshAgent* a : world.FindObjectsOfType<NavMeshAgent>()) {
        if (!a->isActiveAndEnabled() || !a->hasPath()) continue;
        Vector3 from = a->transform()->position();
        // The path is searched afresh from where the agent stands now, not read from the agent.
        // When none is found, a straight line still shows where it wants to go.
        if (!nav->FindPath(from, a->destination(), corners) || corners.empty()) {
            out.guides.Line(from, a->destination(), kAgentPath);
            continue;
        }
        // Starting at the agent ties it to the first corner.
        Vector3 prev = from;
        for (const Vector3& p : corners) {
            out.guides.Line(prev, p, kAgentPath);
            prev = p;
        }
    }
}

void AddGuides(World& world, OverlayGeometry& out) {
    for (CurveVisualizer* v : world.FindObjectsOfType<CurveVisualizer>()) {
        if (!v->isActiveAndEnabled()) continue;
        for (const auto& l : v->GuideLines()) out.guides.Line(l.from, l.to, l.color);
    }
    for (EscapePoint* e : world.FindObjectsOfType<EscapePoint>()) {
        if (!e->isActiveAndEnabled()) continue;
        auto g = e->Guide();
        SolidSphere(out.guides, g.center, g.radius, kEscapePoint);
    }
    for (PurchasingTrigger* p : world.FindObjectsOfType<PurchasingTrigger>()) {
        if (!p->isActiveAndEnabled()) continue;
        // The radius is the object's own z scale, without its parents': a z of 3 draws a radius of
        // 3, and zero or less draws nothing.
        SolidSphere(out.guides, p->transform()->position(), p->transform()->localScale().z, kPurchaseZone);
    }
    for (Building* b : world.FindObjectsOfType<Building>()) {
        if (!b->isActiveAndEnabled()) continue;
        WireSphere(out.guides, b->transform()->position(), b->transform()->localScale().z, kBuilding);
    }
    for (ArrowTower* t : world.FindObjectsOfType<ArrowTower>()) {
        if (!t->isActiveAndEnabled()) continue;
        WireSphere(out.guides, t->transform()->position(), t->attackRange(), kTower);
    }
    for (ArrowTower2* t : world.FindObjectsOfType<ArrowTower2>()) {
        if (!t->isActiveAndEnabled()) continue;
        // A fixed marker of radius 1, not a range as for the towers above.
        WireSphere(out.guides, t->transform()->position(), 1.0f, kTower);
    }
}

// Nothing is cleared here: the passes add to whatever `out` already holds.
void Collect(World& world, OverlayGeometry& out) {
    AddNavMesh(world, out);
    AddColliders(world, out);
    AddAgentPaths(world, out);
    AddGuides(world, out);
}

}  // namespace Overlay
