/*
 * Builds each primitive as separate triangles, six floats to a vertex. MakePrimitive hands a
 * profile to Lathe, two radii to Flat, or falls to Box, and all three end in Tri, which writes the
 * vertices. The order of the corners decides which way a normal points, so the builders pass them
 * to face outward, or up for the flat shapes.
 */
#include "app/viewer/Meshes.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace {


void Tri(MeshData& m, Vector3 a, Vector3 b, Vector3 c) {
    // Swapping two corners turns the normal round. The corners must not lie on one line, as there
    // is then no direction to normalise.
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    for (const Vector3& p : {a, b, c}) m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

void Quad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    Tri(m, a, b, c);
    Tri(m, a, c, d);
}

MeshData Box() {
    MeshData m;
    float h = 0.5f;
    Vector3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
    Quad(m, p[0], p[3], p[2], p[1]);
    Quad(m, p[4], p[5], p[6], p[7]);
    Quad(m, p[0], p[4], p[7], p[3]);
    Quad(m, p[1], p[2], p[6], p[5]);
    Quad(m, p[3], p[7], p[6], p[2]);
    Quad(m, p[0], p[1], p[5], p[4]);
    return m;
}

// A surface of revolution around Y from a profile of (radius, y) points.
MeshData Lathe(const std::vector<std::pair<float, float>>& profile, int segments) {
    // The profile must run from bottom to top for the normals to face outward. A cylinder's four
    // points make bottom, wall and top: 1 + 2 + 1 triangles a side, 40 for 10 sides.
    MeshData m;
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        float a1 = 2 * Mathf::PI * static_cast<float>(s + 1) / static_cast<float>(segments);
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            auto [r0, y0] = profile[i];
            auto [r1, y1] = profile[i + 1];
            Vector3 a{r0 * std::cos(a0), y0, r0 * std::sin(a0)}, b{r0 * std::cos(a1), y0, r0 * std::sin(a1)};
            Vector3 c{r1 * std::cos(a1), y1, r1 * std::sin(a1)}, d{r1 * std::cos(a0), y1, r1 * std::sin(a0)};
            // On the axis two corners of the quad meet and this half has no area. The tolerance is
            // needed because the sine of a rounded pi is not quite zero.
            if (r0 > 1e-6f) Tri(m, a, c, b);
            if (r1 > 1e-6f) Tri(m, a, d, c);
        }
    }
    return m;
}

// A flat annulus in the XZ plane facing up (+Y), between two radii.
MeshData Flat(float inner, float outer, int segments) {
    MeshData m;
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        float a1 = 2 * Mathf::PI * static_cast<float>(s + 1) / static_cast<float>(segments);
        Vector3 i0{inner * std::cos(a0), 0, inner * std::sin(a0)}, i1{inner * std::cos(a1), 0, inner * std::sin(a1)};
        Vector3 o0{outer * std::cos(a0), 0, outer * std::sin(a0)}, o1{outer * std::cos(a1), 0, outer * std::sin(a1)};
        Tri(m, i0, o1, o0);
        // Without a hole i0 and i1 coincide, so a disc takes one triangle a segment.
        if (inner > 0) Tri(m, i0, i1, o1);
    }
    return m;
}

}  // namespace

MeshData MakePrimitive(MeshKind kind, bool coarse) {
    // Round meshes: sides around, and rings from pole to pole (per cap for a capsule).
    // Casters keep the sides of what is seen, so a shadow has the outline of its caster.
    const int sides = 10, rings = coarse ? 3 : 6, capRings = coarse ? 1 : 3;
    if (kind == MeshKind::Box) return Box();
    if (kind == MeshKind::Sphere) {
        std::vector<std::pair<float, float>> prof;
        for (int i = 0; i <= rings; ++i) {
            float t = Mathf::PI * static_cast<float>(i) / static_cast<float>(rings);
            prof.emplace_back(0.5f * std::sin(t), -0.5f * std::cos(t));
        }
        return Lathe(prof, sides);
    }
    if (kind == MeshKind::Cylinder) return Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, sides);
    if (kind == MeshKind::Cone) return Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}, sides);
    if (kind == MeshKind::Disc) return Flat(0, 0.5f, 40);
    if (kind == MeshKind::Ring) return Flat(0.45f, 0.5f, 40);
    if (kind == MeshKind::Capsule) {
        std::vector<std::pair<float, float>> prof;
        for (int i = 0; i <= capRings; ++i) {
            float t = Mathf::PI / 2 * static_cast<float>(i) / static_cast<float>(capRings);
            // Runs from (0, -0.5) to (0.5, -0.25); the upper cap starts at (0.5, 0.25), and Lathe
            // joins the two with the straight wall.
            prof.emplace_back(0.5f * std::sin(t), -0.25f - 0.25f * std::cos(t));
        }
        for (int i = 0; i <= capRings; ++i) {
            float t = Mathf::PI / 2 * static_cast<float>(i) / static_cast<float>(capRings);
            prof.emplace_back(0.5f * std::cos(t), 0.25f + 0.25f * std::sin(t));
        }
        return Lathe(prof, sides);
    }
    return Box();
}
