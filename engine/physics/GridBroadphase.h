#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/Shapes.h"

// Uniform-grid broadphase over the ground plane (x, z): the levels are flat, so a 2D grid of
// cells about twice the typical collider size holds a handful of boxes each. The grid is rebuilt
// from scratch every step with a counting sort, which keeps the cost linear in the number of
// boxes and free of per-object bookkeeping. Boxes much larger than a cell (big zones) are kept
// apart and tested against everything.
//
// Pairs come out ordered by (first index, second index), first < second, so callers that keep
// boxes in creation order get a deterministic, sorted pair list without sorting it.
class GridBroadphase {
public:
    // accept(i, j) is called once for each pair i < j whose boxes overlap; it decides whether the
    // pair is kept (filters and the exact shape test go there).
    template <class Accept>
    void FindPairs(const Aabb* boxes, int n, std::vector<std::pair<int, int>>& out, Accept&& accept);

    int cellCount() const { return m_cellsX * m_cellsZ; }
    float cellSize() const { return m_cell; }

private:
    static constexpr int kLarge = -1, kSkip = -2;  // markers in Range::x0
    struct Range {
        int x0, z0, x1, z1;
    };
    static int Cell(float v, float origin, float inv, int cells) {
        float f = std::floor((v - origin) * inv);
        if (!(f > 0)) return 0;
        return f >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(f);
    }
    void Build(const Aabb* boxes, int n);

    float m_originX = 0, m_originZ = 0, m_cell = 1, m_inv = 1;
    int m_cellsX = 1, m_cellsZ = 1;
    std::vector<Range> m_ranges;       // per box; x0 is kLarge or kSkip for boxes kept out of the grid
    std::vector<uint32_t> m_cellStart; // prefix sums, cellCount() + 1
    std::vector<int> m_entries;        // box indices grouped by cell, ascending within a cell
    std::vector<int> m_large;          // large boxes, ascending
    std::vector<int> m_scratch;        // partners of the current box
    std::vector<float> m_extent;
    std::vector<uint32_t> m_fill;
};

template <class Accept>
void GridBroadphase::FindPairs(const Aabb* boxes, int n, std::vector<std::pair<int, int>>& out, Accept&& accept) {
    out.clear();
    if (n < 2) return;
    Build(boxes, n);
    for (int i = 0; i < n; ++i) {
        const Aabb& bi = boxes[i];
        const Range ri = m_ranges[static_cast<size_t>(i)];
        m_scratch.clear();
        if (ri.x0 == kSkip) continue;
        if (ri.x0 == kLarge) {
            for (int j = i + 1; j < n; ++j)
                if (bi.Overlaps(boxes[j]) && accept(i, j)) m_scratch.push_back(j);
        } else {
            for (int cz = ri.z0; cz <= ri.z1; ++cz) {
                for (int cx = ri.x0; cx <= ri.x1; ++cx) {
                    size_t cell = static_cast<size_t>(cz) * static_cast<size_t>(m_cellsX) + static_cast<size_t>(cx);
                    uint32_t e = m_cellStart[cell + 1];
                    for (uint32_t k = m_cellStart[cell]; k < e; ++k) {
                        int j = m_entries[k];
                        if (j <= i) continue;
                        // Report the pair only in the first cell both boxes share (the cell
                        // of the corner where they begin to overlap), so boxes spanning several
                        // cells meet once. The cell index is monotonic in the coordinate.
                        const Range rj = m_ranges[static_cast<size_t>(j)];
                        if (cx != std::max(ri.x0, rj.x0) || cz != std::max(ri.z0, rj.z0)) continue;
                        if (!bi.Overlaps(boxes[j])) continue;
                        if (accept(i, j)) m_scratch.push_back(j);
                    }
                }
            }
            for (int j : m_large)
                if (j > i && bi.Overlaps(boxes[j]) && accept(i, j)) m_scratch.push_back(j);
        }
        // Usually zero to three partners: insertion sort.
        for (size_t a = 1; a < m_scratch.size(); ++a) {
            int v = m_scratch[a];
            size_t b = a;
            for (; b > 0 && m_scratch[b - 1] > v; --b) m_scratch[b] = m_scratch[b - 1];
            m_scratch[b] = v;
        }
        for (int j : m_scratch) out.emplace_back(i, j);
    }
}
