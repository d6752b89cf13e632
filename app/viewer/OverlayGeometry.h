#pragma once
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

class World;

// What the debug overlay draws, as coloured vertices in world space, gathered from the scene
// without any GL so that it can be checked headless. `mesh` is drawn depth-tested (the navigation
// mesh lies on the ground and should hide behind houses); `guides` is drawn on top of everything,
// as an editor draws its guides.
struct OverlayGeometry {
    struct Vertex {
        Vector3 p;
        Color c;
    };
    struct Layer {
        std::vector<Vertex> triangles;  // three per triangle, translucent fills
        std::vector<Vertex> lines;      // two per segment
        void Line(const Vector3& a, const Vector3& b, const Color& c) {
            lines.push_back({a, c});
            lines.push_back({b, c});
        }
        void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& col) {
            triangles.push_back({a, col});
            triangles.push_back({b, col});
            triangles.push_back({c, col});
        }
        void Clear() {
            triangles.clear();
            lines.clear();
        }
    };
    Layer mesh;
    Layer guides;

    void Clear() {
        mesh.Clear();
        guides.Clear();
    }
};

namespace Overlay {

// Colours of the overlay's own parts; the components' guides bring their own.
constexpr Color kNavFill{0.15f, 0.55f, 1.0f, 0.28f};
constexpr Color kNavEdge{0.1f, 0.4f, 1.0f, 0.9f};
constexpr Color kTrigger{1, 0.85f, 0.1f, 1};
constexpr Color kSolid{0.2f, 0.9f, 1, 1};
constexpr Color kAgentPath{1, 0.4f, 0.9f, 1};
constexpr Color kEscapePoint{1, 1, 1, 0.18f};
constexpr Color kPurchaseZone{0, 0, 1, 0.25f};
constexpr Color kBuilding{1, 0.92f, 0.016f, 1};  // yellow
constexpr Color kTower{1, 0, 0, 1};

// The navigation mesh: every walkable polygon as a fill and its outline, lifted a little off the
// ground it was baked on so that it does not flicker against it.
void AddNavMesh(World& world, OverlayGeometry& out);
// Trigger volumes and solid colliders as wire boxes and rings.
void AddColliders(World& world, OverlayGeometry& out);
// The paths the navigation agents are walking, as lines through their corners.
void AddAgentPaths(World& world, OverlayGeometry& out);
// The components' editor guides: curves, escape areas, purchase zones, buildings and towers.
void AddGuides(World& world, OverlayGeometry& out);
// All of the above.
void Collect(World& world, OverlayGeometry& out);

// Three great circles around a centre (an editor's wire sphere), and a filled sphere.
void WireSphere(OverlayGeometry::Layer& out, const Vector3& centre, float radius, const Color& c);
void SolidSphere(OverlayGeometry::Layer& out, const Vector3& centre, float radius, const Color& c);

}  // namespace Overlay
