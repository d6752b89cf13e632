/*
 * Scans the mesh's first tile once and stores a height per level polygon, so that Height becomes
 * an array lookup by reference. Over uses no stored heights; it reads the polygon from the mesh on
 * each call, sloped ones included.
 */
#include "engine/navigation/FlatPolygons.h"

#include <DetourCommon.h>

#include <cmath>
#include <limits>

FlatPolygons::FlatPolygons(const dtNavMesh& mesh) : m_mesh(mesh) {
    const dtMeshTile* tile = mesh.getTile(0);
    // Without a first tile the table stays empty and Height answers false for every reference.
    if (!tile || !tile->header) return;
    m_base = mesh.getPolyRefBase(tile);
    const int count = tile->header->polyCount;
    m_height.assign(static_cast<size_t>(count), std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < count; ++i) {
        const dtPoly& poly = tile->polys[i];
        if (poly.getType() != DT_POLYTYPE_GROUND) continue;
        // Level means exactly equal heights, with no tolerance; a polygon that fails keeps its
        // NaN.
        const float y = tile->verts[poly.verts[0] * 3 + 1];
        bool level = true;
        for (int j = 1; j < poly.vertCount && level; ++j) level = tile->verts[poly.verts[j] * 3 + 1] == y;
        // The detail mesh may add points above or below the polygon's corners.
        const dtPolyDetail& detail = tile->detailMeshes[i];
        for (unsigned int j = 0; j < detail.vertCount && level; ++j)
            level = tile->detailVerts[(detail.vertBase + j) * 3 + 1] == y;
        if (level) m_height[static_cast<size_t>(i)] = y;
    }
}

bool FlatPolygons::Height(dtPolyRef ref, float& y) const {
    const dtPolyRef index = ref - m_base;
    // The subtraction is unsigned and wraps for references below the base, hence the separate
    // comparison.
    if (ref < m_base || index >= m_height.size() || std::isnan(m_height[index])) return false;
    y = m_height[index];
    return true;
}

bool FlatPolygons::Over(dtPolyRef ref, float x, float z) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_mesh.getTileAndPolyByRef(ref, &tile, &poly)) || poly->getType() != DT_POLYTYPE_GROUND)
        return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int n = poly->vertCount;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) verts[i * 3 + k] = tile->verts[poly->verts[i] * 3 + k];
    // The height is a filler, as the point test looks only at x and z.
    const float p[3] = {x, 0, z};
    return dtPointInPolygon(p, verts, n);
}
