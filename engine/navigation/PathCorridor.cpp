#include "engine/navigation/PathCorridor.h"

#include <DetourNavMeshQuery.h>

#include "engine/navigation/FlatPolygons.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float CorridorFlatDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// How far the agent may drift from where its corners were found before it looks again: within
// it the first corner is still ahead of it through the same opening.
constexpr float kCorridorCornerDrift = 0.75f;
// Corners closer than this to the position are passed.
constexpr float kCorridorCornerReached = 0.1f;

}  // namespace

void PathCorridor::Reset(dtPolyRef ref, const float* pos) {
    m_polys.assign(1, ref);
    std::memcpy(m_pos, pos, sizeof m_pos);
    std::memcpy(m_target, pos, sizeof m_target);
    m_partial = false;
    Forget();
}

bool PathCorridor::Plan(const dtNavMeshQuery& query, const dtQueryFilter& filter, dtPolyRef targetRef,
                        const float* target) {
    if (m_polys.empty()) return false;
    const dtPolyRef start = m_polys.front();
    // A target that moved within the corridor's last polygon (a followed character): the
    // corridor stands, and so do the corners before the end.
    if (targetRef == m_polys.back() && !m_partial) {
        std::memcpy(m_target, target, sizeof m_target);
        if (m_cornersValid && m_cornerCount > 0 && cornerIsEnd(m_cornerCount - 1))
            std::memcpy(&m_corners[(m_cornerCount - 1) * 3], target, sizeof m_target);
        return true;
    }
    Forget();
    // A target on a polygon the corridor already holds: the corridor up to it is the path.
    auto it = std::find(m_polys.begin(), m_polys.end(), targetRef);
    if (it != m_polys.end() && !m_partial) {
        m_polys.erase(it + 1, m_polys.end());
        std::memcpy(m_target, target, sizeof m_target);
        return true;
    }
    dtPolyRef found[kMaxPolys];
    int n = 0;
    dtStatus s = query.findPath(start, targetRef, m_pos, target, &filter, found, &n, kMaxPolys);
    if (dtStatusFailed(s) || n == 0) {
        m_polys.assign(1, start);
        std::memcpy(m_target, m_pos, sizeof m_target);
        m_partial = true;
        return false;
    }
    m_polys.assign(found, found + n);
    m_partial = found[n - 1] != targetRef;
    if (m_partial) query.closestPointOnPoly(found[n - 1], target, m_target, nullptr);
    else std::memcpy(m_target, target, sizeof m_target);
    return true;
}

bool PathCorridor::MoveTo(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* want,
                          const FlatPolygons* flat) {
    if (m_polys.empty()) return false;
    // A step that stays over a level first polygon is that point on it: the walk over the
    // surface would end there too, through no other polygon.
    float level = 0;
    if (flat && flat->Height(m_polys.front(), level) && flat->Over(m_polys.front(), want[0], want[2])) {
        m_pos[0] = want[0];
        m_pos[1] = level;
        m_pos[2] = want[2];
        return true;
    }
    constexpr int kMaxVisited = 16;
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    float result[3];
    if (dtStatusFailed(query.moveAlongSurface(m_polys.front(), m_pos, want, &filter, result, visited, &nvisited,
                                              kMaxVisited)) ||
        nvisited == 0)
        return false;
    // The walk went visited[0] (the old first polygon) ... visited[n-1] (the new one). The
    // corridor goes on from the last polygon of the walk it holds; the ones walked past it
    // (a step off the corridor) lead back to it.
    int joinVisited = 0;
    size_t joinPath = 0;
    for (int i = nvisited - 1; i >= 0 && joinVisited == 0; --i) {
        auto it = std::find(m_polys.begin(), m_polys.end(), visited[i]);
        if (it != m_polys.end()) {
            joinVisited = i;
            joinPath = static_cast<size_t>(it - m_polys.begin());
        }
    }
    if (nvisited > 1 || joinPath > 0) {
        std::vector<dtPolyRef> head(visited + joinVisited + 1, visited + nvisited);
        std::reverse(head.begin(), head.end());
        m_polys.erase(m_polys.begin(), m_polys.begin() + static_cast<long>(joinPath));
        m_polys.insert(m_polys.begin(), head.begin(), head.end());
        if (m_polys.size() > kMaxPolys) m_polys.resize(kMaxPolys);
    }
    float h = result[1];
    if ((flat && flat->Height(m_polys.front(), h)) || dtStatusSucceed(query.getPolyHeight(m_polys.front(), result, &h)))
        result[1] = h;
    std::memcpy(m_pos, result, sizeof m_pos);
    return true;
}

int PathCorridor::Corners(const dtNavMeshQuery& query) {
    if (m_polys.empty()) return 0;
    if (m_cornersValid && m_cornersFrom == m_polys.front() && CorridorFlatDistance(m_pos, m_cornersAt) < kCorridorCornerDrift &&
        (m_cornerCount == 0 || CorridorFlatDistance(m_pos, corner(0)) > kCorridorCornerReached || cornerIsEnd(0)))
        return m_cornerCount;
    // One corner more than kept, so that the ones just reached can be passed.
    float verts[(kMaxCorners + 1) * 3];
    unsigned char flags[kMaxCorners + 1];
    int n = 0;
    query.findStraightPath(m_pos, m_target, m_polys.data(), static_cast<int>(m_polys.size()), verts, flags, nullptr,
                           &n, kMaxCorners + 1);
    // The first point is the position itself; so may be the next, on a corner being passed.
    int from = 0;
    while (from < n && !(flags[from] & DT_STRAIGHTPATH_END) && CorridorFlatDistance(&verts[from * 3], m_pos) < kCorridorCornerReached)
        ++from;
    m_cornerCount = std::min(n - from, kMaxCorners);
    std::memcpy(m_corners, &verts[from * 3], sizeof(float) * 3 * static_cast<size_t>(m_cornerCount));
    std::memcpy(m_cornerFlags, &flags[from], static_cast<size_t>(m_cornerCount));
    m_cornersValid = true;
    m_cornersFrom = m_polys.front();
    std::memcpy(m_cornersAt, m_pos, sizeof m_cornersAt);
    return m_cornerCount;
}

float PathCorridor::Remaining() const {
    float rem = 0;
    const float* from = m_pos;
    for (int i = 0; i < m_cornerCount; ++i) {
        rem += CorridorFlatDistance(from, corner(i));
        from = corner(i);
    }
    if (m_cornerCount == 0 || !cornerIsEnd(m_cornerCount - 1)) rem += CorridorFlatDistance(from, m_target);
    return rem;
}
