#pragma once
#include <DetourNavMesh.h>

#include <vector>

// Which polygons of a navigation mesh are level, and at what height, and whether a point lies
// over one: most of the ground is level, and an agent walking it needs no height query for
// every step nor a nearest-polygon search for a destination over the polygon it already has.
class FlatPolygons {
public:
    explicit FlatPolygons(const dtNavMesh& mesh);

    // The height of a level polygon; false for a sloped one (or one of another tile).
    bool Height(dtPolyRef ref, float& y) const;
    // Whether (x, z) lies inside the polygon, seen from above.
    bool Over(dtPolyRef ref, float x, float z) const;

private:
    const dtNavMesh& m_mesh;
    dtPolyRef m_base = 0;          // reference of the first tile's polygon 0
    std::vector<float> m_height;   // by polygon index; NaN where sloped
};
