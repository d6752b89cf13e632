#pragma once
#include <DetourNavMesh.h>

#include <vector>

class dtNavMeshQuery;
class dtQueryFilter;
class FlatPolygons;

// The polygons an agent walks through to its target, first the one it stands on, and the
// corners of the straight path through them.
//
// The corners are kept while the corridor and the agent's polygon stand and the agent has not
// drifted far from where they were found: a walking agent asks the funnel again only every so
// often, and a standing one never.
class PathCorridor {
public:
    static constexpr int kMaxCorners = 4;
    static constexpr int kMaxPolys = 256;

    // A corridor of one polygon, at `pos`.
    void Reset(dtPolyRef ref, const float* pos);
    // Plans from the first polygon to `targetRef` (which `target` lies on). A target that cannot
    // be reached is replaced by the nearest point of the last polygon reached (`partial`).
    bool Plan(const dtNavMeshQuery& query, const dtQueryFilter& filter, dtPolyRef targetRef, const float* target);
    // Walks toward `want` over the surface: the position ends on the mesh, and the polygons
    // passed join the head of the corridor. Returns false when the corridor is lost.
    // `flat` (may be null) spares the height query on level ground.
    bool MoveTo(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* want, const FlatPolygons* flat);

    // The next corners from the position (at most kMaxCorners); the last one may be the end.
    int Corners(const dtNavMeshQuery& query);
    const float* corner(int i) const { return &m_corners[i * 3]; }
    bool cornerIsEnd(int i) const { return (m_cornerFlags[i] & DT_STRAIGHTPATH_END) != 0; }
    // Length of the path left: along the corners, then straight on to the target.
    float Remaining() const;

    const float* position() const { return m_pos; }
    const float* target() const { return m_target; }
    dtPolyRef first() const { return m_polys.empty() ? 0 : m_polys.front(); }
    dtPolyRef last() const { return m_polys.empty() ? 0 : m_polys.back(); }
    bool partial() const { return m_partial; }
    bool empty() const { return m_polys.empty(); }

private:
    void Forget() { m_cornersValid = false; }

    std::vector<dtPolyRef> m_polys;  // from the agent's polygon to the target's
    float m_pos[3] = {0, 0, 0};
    float m_target[3] = {0, 0, 0};
    bool m_partial = false;

    float m_corners[kMaxCorners * 3] = {};
    unsigned char m_cornerFlags[kMaxCorners] = {};
    int m_cornerCount = 0;
    bool m_cornersValid = false;
    dtPolyRef m_cornersFrom = 0;           // the first polygon when they were found
    float m_cornersAt[3] = {0, 0, 0};      // the position then
};
