#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/Shapes.h"

// Uniform-grid broadphases over the ground plane (x, z): the levels are flat, so 2D cells hold a
// handful of boxes each. Both grids are built with a counting sort, which keeps the cost linear in
// the number of boxes and free of per-object bookkeeping, and store copies of the boxes' bounds
// grouped by cell, so searches read memory in order. Boxes with a coordinate that is not finite
// (a broken transform) never meet anything.
//
// FindPairs lists the overlapping pairs within a set of boxes (what moves, every step). Every box
// sits in the one cell of its lower corner and the cells are a little wider than the ordinary
// boxes, so two boxes can only meet in the same or neighbouring cells; half of the eight
// neighbours are searched, and as cells are laid out row by row that is two runs of memory per
// box. Boxes wider than that (big zones) scan the cells they reach.
//
// Build once and ForEachOverlap many times answers "which of the built boxes meet this one" (the
// colliders that stay put, queried by the moving ones). There cells are about three times the
// typical box, a box is stored in every cell it covers, and boxes spanning more than eight cells
// are kept apart and tested directly.
//
// Pairs come out of FindPairs ordered by (first index, second index), first < second, so callers
// that keep boxes in creation order get a deterministic pair list.
class GridBroadphase {
public:
    // accept(i, j), i < j, is called once for each pair whose boxes overlap; it decides whether
    // the pair is kept (filters and the exact shape test go there).
    template <class Accept>
    void FindPairs(const Aabb* boxes, int n, std::vector<std::pair<int, int>>& out, Accept&& accept);

    // Bins the boxes. The array must stay unchanged while the grid is queried.
    void Build(const Aabb* boxes, int n);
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
    // The XZ bounds of the finite boxes, their number and the sum of their extents; fills
    // m_extent with each box's larger XZ side (-1 for a box that is not finite).
    struct Extents {
        float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
        double sum = 0;
        int finite = 0;
    };
    Extents MeasureExtents(const Aabb* boxes, size_t count);
    // Grows `cell` until a width x depth area holds at most about 2 * maxCells cells of it;
    // returns the cell size and sets the cell counts.
    static float FitCells(float width, float depth, float maxCells, float cell, int& cellsX, int& cellsZ);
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

    // FindPairs' own grid: one entry per box that fits a cell, grouped by cell.
    struct Small {
        float minX, maxX, minZ, maxZ, minY, maxY;
        int index;
        int unused;
    };
    void BuildPairGrid(const Aabb* boxes, int n);
    // Orders pairs of indices below n by (first, second): by buckets of the first index.
    void SortPairs(std::vector<std::pair<int, int>>& pairs, int n);
    std::vector<uint32_t> m_bucket;
    std::vector<std::pair<int, int>> m_sorted;
    static bool Meet(const Small& a, const Small& b) {
        return !((a.minX > b.maxX) | (b.minX > a.maxX) | (a.minZ > b.maxZ) | (b.minZ > a.maxZ) | (a.minY > b.maxY) |
                 (b.minY > a.maxY));
    }
    float m_pOriginX = 0, m_pOriginZ = 0, m_pInv = 1;
    int m_pCellsX = 1, m_pCellsZ = 1;
    std::vector<uint32_t> m_pStart;  // prefix sums, cells + 1
    std::vector<uint32_t> m_pCell;   // per box: its cell, or a marker
    std::vector<Small> m_small;      // grouped by cell, ascending index within a cell
    std::vector<int> m_wide;         // finite boxes too wide for a cell, ascending
    std::vector<std::pair<int, int>> m_candidates;
};

template <class Accept>
void GridBroadphase::FindPairs(const Aabb* boxes, int n, std::vector<std::pair<int, int>>& out, Accept&& accept) {
    out.clear();
    if (n < 2) return;
    BuildPairGrid(boxes, n);
    // Whether two boxes meet is a coin toss for the branch predictor, so every candidate is
    // written and the write position advances only for those that meet.
    std::vector<std::pair<int, int>>& cand = m_candidates;
    cand.clear();
    size_t used = 0;
    auto room = [&](size_t more) {
        if (cand.size() < used + more) cand.resize(std::max(used + more, 2 * cand.size()));
    };
    const Small* e = m_small.data();
    const uint32_t* start = m_pStart.data();
    const int cx = m_pCellsX, cz = m_pCellsZ;
    for (int z = 0; z < cz; ++z) {
        const size_t row = static_cast<size_t>(z) * static_cast<size_t>(cx);
        const size_t next = row + static_cast<size_t>(cx);
        for (int x = 0; x < cx; ++x) {
            const size_t cell = row + static_cast<size_t>(x);
            const uint32_t begin = start[cell], end = start[cell + 1];
            if (begin == end) continue;
            // The rest of this cell and the next one along the row; then the three cells below.
            const uint32_t rowEnd = start[x + 1 < cx ? cell + 2 : cell + 1];
            uint32_t below0 = 0, below1 = 0;
            if (z + 1 < cz) {
                below0 = start[next + static_cast<size_t>(std::max(x - 1, 0))];
                below1 = start[next + static_cast<size_t>(std::min(x + 1, cx - 1)) + 1];
            }
            for (uint32_t a = begin; a < end; ++a) {
                room((rowEnd - a) + (below1 - below0));
                const Small& ea = e[a];
                for (uint32_t b = a + 1; b < rowEnd; ++b) {
                    cand[used] = {ea.index, e[b].index};
                    used += Meet(ea, e[b]);
                }
                for (uint32_t b = below0; b < below1; ++b) {
                    cand[used] = {ea.index, e[b].index};
                    used += Meet(ea, e[b]);
                }
            }
        }
    }
    // Wide boxes: against the small ones in every cell they reach (and one more on the low
    // sides, where a small box may begin and reach in), then against each other.
    for (size_t k = 0; k < m_wide.size(); ++k) {
        const int i = m_wide[k];
        const Aabb& b = boxes[i];
        const Small w{b.min.x, b.max.x, b.min.z, b.max.z, b.min.y, b.max.y, i, 0};
        const int x0 = std::max(Cell(b.min.x, m_pOriginX, m_pInv, cx) - 1, 0), x1 = Cell(b.max.x, m_pOriginX, m_pInv, cx);
        const int z0 = std::max(Cell(b.min.z, m_pOriginZ, m_pInv, cz) - 1, 0), z1 = Cell(b.max.z, m_pOriginZ, m_pInv, cz);
        for (int z = z0; z <= z1; ++z) {
            const size_t row = static_cast<size_t>(z) * static_cast<size_t>(cx);
            const uint32_t from = start[row + static_cast<size_t>(x0)], to = start[row + static_cast<size_t>(x1) + 1];
            room(to - from);
            for (uint32_t q = from; q < to; ++q) {
                cand[used] = {i, e[q].index};
                used += Meet(w, e[q]);
            }
        }
        room(m_wide.size());
        for (size_t l = k + 1; l < m_wide.size(); ++l) {
            cand[used] = {i, m_wide[l]};
            used += b.Overlaps(boxes[m_wide[l]]);
        }
    }
    for (size_t q = 0; q < used; ++q) {
        const int i = std::min(cand[q].first, cand[q].second), j = std::max(cand[q].first, cand[q].second);
        if (accept(i, j)) out.emplace_back(i, j);
    }
    SortPairs(out, n);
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
                // A box spanning several cells is met in each shared one: only the first counts.
                if (std::max(static_cast<int>(e.x0), r.x0) != x || std::max(static_cast<int>(e.z0), r.z0) != z) continue;
                visit(e.index);
            }
        }
    }
}
