#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/Shapes.h"

// Uniform-grid broadphase over the ground plane (x, z): the levels are flat, so a 2D grid of
// cells about three times the typical collider size holds a handful of boxes each. The grid is rebuilt
// from scratch every step with a counting sort, which keeps the cost linear in the number of
// boxes and free of per-object bookkeeping. Each cell stores copies of its boxes, so the pair
// search reads memory in order. Boxes much larger than a cell (big zones) are kept apart and
// tested against everything.
//
// Pairs come out ordered by (first index, second index), first < second, so callers that keep
// boxes in creation order get a deterministic pair list.
class GridBroadphase {
public:
    // accept(i, j), i < j, is called once for each pair whose boxes overlap; it decides whether
    // the pair is kept (filters and the exact shape test go there).
    template <class Accept>
    void FindPairs(const Aabb* boxes, int n, std::vector<std::pair<int, int>>& out, Accept&& accept);

    int cellCount() const { return m_cellsX * m_cellsZ; }
    float cellSize() const { return m_cell; }

private:
    static constexpr int kLarge = -1, kSkip = -2;  // markers in Range::x0
    struct Range {
        int x0, z0, x1, z1;
    };
    // A box as stored in a cell: its ground-plane bounds and the first cell of its range.
    struct Entry {
        float minX, maxX, minZ, maxZ;
        int index;
        uint16_t x0, z0;
    };
    static int Cell(float v, float origin, float inv, int cells) {
        float f = (v - origin) * inv;
        if (!(f > 0)) return 0;
        // Positive here, so truncation is the floor (and much cheaper than calling it).
        return f >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(f);
    }
    void Build(const Aabb* boxes, int n);

    float m_originX = 0, m_originZ = 0, m_cell = 1, m_inv = 1;
    int m_cellsX = 1, m_cellsZ = 1;
    std::vector<Range> m_ranges;        // per box; x0 is kLarge or kSkip for boxes kept out of the grid
    std::vector<uint32_t> m_cellStart;  // prefix sums, cellCount() + 1
    std::vector<uint32_t> m_fill;
    std::vector<Entry> m_entries;       // grouped by cell
    std::vector<int> m_large;           // large boxes, ascending
    std::vector<float> m_extent;
};

template <class Accept>
void GridBroadphase::FindPairs(const Aabb* boxes, int n, std::vector<std::pair<int, int>>& out, Accept&& accept) {
    out.clear();
    if (n < 2) return;
    Build(boxes, n);
    const Entry* entries = m_entries.data();
    for (int cz = 0; cz < m_cellsZ; ++cz) {
        for (int cx = 0; cx < m_cellsX; ++cx) {
            size_t cell = static_cast<size_t>(cz) * static_cast<size_t>(m_cellsX) + static_cast<size_t>(cx);
            const uint32_t begin = m_cellStart[cell], end = m_cellStart[cell + 1];
            for (uint32_t a = begin; a + 1 < end; ++a) {
                const Entry& ea = entries[a];
                for (uint32_t b = a + 1; b < end; ++b) {
                    const Entry& eb = entries[b];
                    if (ea.minX > eb.maxX || eb.minX > ea.maxX || ea.minZ > eb.maxZ || eb.minZ > ea.maxZ) continue;
                    // Boxes spanning several cells meet in each shared one; keep the pair only in
                    // the first (the cell of the corner where they begin to overlap).
                    if (std::max(ea.x0, eb.x0) != cx || std::max(ea.z0, eb.z0) != cz) continue;
                    const Aabb& ba = boxes[ea.index];
                    const Aabb& bb = boxes[eb.index];
                    if (ba.min.y > bb.max.y || bb.min.y > ba.max.y) continue;
                    // Entries are filled in index order, so ea.index < eb.index.
                    if (accept(ea.index, eb.index)) out.emplace_back(ea.index, eb.index);
                }
            }
        }
    }
    for (size_t k = 0; k < m_large.size(); ++k) {
        const int i = m_large[k];
        const Aabb& bi = boxes[i];
        for (int j = 0; j < n; ++j) {
            if (j == i || m_ranges[static_cast<size_t>(j)].x0 == kSkip) continue;
            // Two large boxes meet once, from the lower index.
            if (m_ranges[static_cast<size_t>(j)].x0 == kLarge && j < i) continue;
            if (!bi.Overlaps(boxes[j])) continue;
            int lo = std::min(i, j), hi = std::max(i, j);
            if (accept(lo, hi)) out.emplace_back(lo, hi);
        }
    }
    std::sort(out.begin(), out.end());
}
