#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/Shapes.h"

// Uniform-grid broadphase over the ground plane (x, z): the levels are flat, so a 2D grid of
// cells about three times the typical collider size holds a handful of boxes each. The grid is
// built with a counting sort, which keeps the cost linear in the number of boxes and free of
// per-object bookkeeping. Each cell stores copies of its boxes (all six bounds), so the pair
// search reads memory in order and never goes back to the box array. Boxes much larger than a
// cell (big zones) are kept apart and tested against everything. Boxes with a coordinate that is
// not finite (a broken transform) never meet anything.
//
// Two uses: FindPairs builds over a set of boxes and lists the overlapping pairs within it (what
// moves every step); Build once and ForEachOverlap many times answers "which of the built boxes
// meet this one" (the colliders that stay put, built once and queried by the moving ones).
//
// Pairs come out of FindPairs ordered by (first index, second index), first < second, so callers
// that keep boxes in creation order get a deterministic pair list.
class GridBroadphase {
public:
    // accept(i, j), i < j, is called once for each pair whose boxes overlap; it decides whether
    // the pair is kept (filters and the exact shape test go there).
    template <class Accept>
    void FindPairs(const Aabb* boxes, int n, std::vector<std::pair<int, int>>& out, Accept&& accept) {
        out.clear();
        if (n < 2) return;
        Build(boxes, n);
        ForEachPair([&](int i, int j) {
            if (accept(i, j)) out.emplace_back(i, j);
        });
        std::sort(out.begin(), out.end());
    }

    // Bins the boxes. The array must stay unchanged while the grid is queried.
    void Build(const Aabb* boxes, int n);
    // visit(i, j), i < j, for every pair of built boxes that overlap, once each, in no set order.
    template <class Visit>
    void ForEachPair(Visit&& visit) const;
    // visit(i) for every built box that overlaps `box`, once each, in no set order.
    template <class Visit>
    void ForEachOverlap(const Aabb& box, Visit&& visit) const;

    int size() const { return m_count; }
    int cellCount() const { return m_cellsX * m_cellsZ; }
    float cellSize() const { return m_cell; }

private:
    static constexpr int kLarge = -1, kSkip = -2;  // markers in Range::x0
    struct Range {
        int x0, z0, x1, z1;
    };
    // A box as stored in a cell: its bounds and the first cell of its range.
    struct Entry {
        float minX, maxX, minZ, maxZ, minY, maxY;
        int index;
        uint16_t x0, z0;
    };
    static int Cell(float v, float origin, float inv, int cells) {
        float f = (v - origin) * inv;
        if (!(f > 0)) return 0;
        // Positive here, so truncation is the floor (and much cheaper than calling it).
        return f >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(f);
    }
    static bool Finite(const Aabb& b) {
        return std::isfinite(b.min.x) && std::isfinite(b.min.z) && std::isfinite(b.max.x) && std::isfinite(b.max.z) &&
               std::isfinite(b.min.y) && std::isfinite(b.max.y);
    }
    Range RangeOf(const Aabb& b) const {
        return {Cell(b.min.x, m_originX, m_inv, m_cellsX), Cell(b.min.z, m_originZ, m_inv, m_cellsZ),
                Cell(b.max.x, m_originX, m_inv, m_cellsX), Cell(b.max.z, m_originZ, m_inv, m_cellsZ)};
    }

    const Aabb* m_boxes = nullptr;
    int m_count = 0;
    float m_originX = 0, m_originZ = 0, m_cell = 1, m_inv = 1;
    int m_cellsX = 1, m_cellsZ = 1;
    std::vector<Range> m_ranges;        // per box; x0 is kLarge or kSkip for boxes kept out of the grid
    std::vector<uint32_t> m_cellStart;  // prefix sums, cellCount() + 1
    std::vector<uint32_t> m_fill;
    std::vector<Entry> m_entries;       // grouped by cell
    std::vector<int> m_large;           // large boxes, ascending
    std::vector<float> m_extent;
};

template <class Visit>
void GridBroadphase::ForEachPair(Visit&& visit) const {
    if (m_count < 2) return;
    const Entry* entries = m_entries.data();
    const uint32_t* start = m_cellStart.data();
    // Whether two boxes in a cell meet is a coin toss for the branch predictor, so the tests
    // write every candidate and advance the write position only for real ones; the pairs found
    // are handed out in batches.
    constexpr uint32_t kBatch = 256;
    uint32_t found[2 * kBatch];
    uint32_t nFound = 0;
    auto flush = [&] {
        for (uint32_t q = 0; q < nFound; ++q) {
            const int i = entries[found[2 * q]].index, j = entries[found[2 * q + 1]].index;
            visit(std::min(i, j), std::max(i, j));
        }
        nFound = 0;
    };
    for (int cz = 0; cz < m_cellsZ; ++cz) {
        const size_t row = static_cast<size_t>(cz) * static_cast<size_t>(m_cellsX);
        for (int cx = 0; cx < m_cellsX; ++cx) {
            const uint32_t begin = start[row + static_cast<size_t>(cx)], end = start[row + static_cast<size_t>(cx) + 1];
            for (uint32_t a = begin; a + 1 < end; ++a) {
                const Entry& ea = entries[a];
                for (uint32_t b0 = a + 1; b0 < end; b0 += kBatch) {
                    const uint32_t b1 = std::min(end, b0 + kBatch);
                    if (nFound + (b1 - b0) > kBatch) flush();
                    for (uint32_t b = b0; b < b1; ++b) {
                        const Entry& eb = entries[b];
                        // Boxes spanning several cells meet in each shared one; keep the pair
                        // only in the first (the cell of the corner where they begin to overlap).
                        const bool meet = !((ea.minX > eb.maxX) | (eb.minX > ea.maxX) | (ea.minZ > eb.maxZ) |
                                            (eb.minZ > ea.maxZ) | (ea.minY > eb.maxY) | (eb.minY > ea.maxY)) &
                                          (std::max(ea.x0, eb.x0) == cx) & (std::max(ea.z0, eb.z0) == cz);
                        found[2 * nFound] = a;
                        found[2 * nFound + 1] = b;
                        nFound += meet;
                    }
                }
            }
        }
    }
    flush();
    for (size_t k = 0; k < m_large.size(); ++k) {
        const int i = m_large[k];
        const Aabb& bi = m_boxes[i];
        for (int j = 0; j < m_count; ++j) {
            const int mark = m_ranges[static_cast<size_t>(j)].x0;
            if (j == i || mark == kSkip) continue;
            // Two large boxes meet once, from the lower index.
            if (mark == kLarge && j < i) continue;
            if (!bi.Overlaps(m_boxes[j])) continue;
            visit(std::min(i, j), std::max(i, j));
        }
    }
}

template <class Visit>
void GridBroadphase::ForEachOverlap(const Aabb& box, Visit&& visit) const {
    if (m_count == 0 || !Finite(box)) return;
    for (int i : m_large)
        if (box.Overlaps(m_boxes[i])) visit(i);
    const Range r = RangeOf(box);
    const Entry* entries = m_entries.data();
    for (int z = r.z0; z <= r.z1; ++z) {
        const size_t row = static_cast<size_t>(z) * static_cast<size_t>(m_cellsX);
        for (int x = r.x0; x <= r.x1; ++x) {
            const uint32_t begin = m_cellStart[row + static_cast<size_t>(x)], end = m_cellStart[row + static_cast<size_t>(x) + 1];
            for (uint32_t k = begin; k < end; ++k) {
                const Entry& e = entries[k];
                if ((box.min.x > e.maxX) | (e.minX > box.max.x) | (box.min.z > e.maxZ) | (e.minZ > box.max.z) |
                    (box.min.y > e.maxY) | (e.minY > box.max.y))
                    continue;
                // As in ForEachPair: only in the first cell both ranges share.
                if (std::max(static_cast<int>(e.x0), r.x0) != x || std::max(static_cast<int>(e.z0), r.z0) != z) continue;
                visit(e.index);
            }
        }
    }
}
