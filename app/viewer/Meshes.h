#pragma once
#include <string>
#include <vector>

// Flat-shaded triangle soups for the primitives a Shape can be: each vertex carries its face's
// normal. Each fills a unit cube centred at the origin (a disc: diameter 1 in the XZ plane).
struct MeshData {
    std::vector<float> vertices;  // x, y, z, nx, ny, nz
    int VertexCount() const { return static_cast<int>(vertices.size() / 6); }
};

// The primitives, in the order the renderer keeps their buffers. A ring is the viewer's own: a
// thin band at the rim of a unit disc, for outlines on the ground.
enum class MeshKind { Box, Sphere, Cylinder, Capsule, Cone, Disc, Ring, Count };

// `coarse`: far fewer faces, for what only casts a shadow (the blur of its edge hides them).
MeshData MakePrimitive(MeshKind kind, bool coarse = false);
