#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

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
    void FindPairs(const Aabb* boxes, int n, std::vector<std::pair<int, int>>& out, Accept&& accept) {
        FindPairs(boxes, nullptr, 0, n, out, accept);
    }
    // The same, over the pairs whose tags together hold every bit of `need` (a cheap filter
    // applied before accept sees them).
    template <class Accept>
    void FindPairs(const Aabb* boxes, const uint8_t* tags, uint8_t need, int n, std::vector<std::pair<int, int>>& out,
                   Accept&& accept);
    // FindPairs in two halves, for callers that run their own accept loop: the pairs of
    // overlapping boxes that pass the tag filter (i < j, in no set order; valid until the next
    // call; tags may be null), and the ordering of the accepted ones by (first, second).
    const std::vector<std::pair<int, int>>& Candidates(const Aabb* boxes, const uint8_t* tags, uint8_t need, int n);
    void SortPairs(std::vector<std::pair<int, int>>& pairs, int n);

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
    // A box as stored in a cell: lower corner (x, z, y) and the index, upper corner (x, z, y)
    // and a spare word; one 16-byte half each, so that two boxes meet when two four-wide
    // comparisons agree on three lanes. In the query grid the spare word holds the first cell
    // of the box's range (x in the low half, z in the high).
    struct alignas(16) Small {
        float lo[3];
        int index;
        float hi[3];
        uint32_t spare;
        static Small Of(const Aabb& b, int index, uint32_t spare = 0) {
            return {{b.min.x, b.min.z, b.min.y}, index, {b.max.x, b.max.z, b.max.y}, spare};
        }
    };
    static bool Meet(const Small& a, const Small& b) {
#if defined(__SSE2__)
        const __m128 alo = _mm_load_ps(a.lo), ahi = _mm_load_ps(a.hi), blo = _mm_load_ps(b.lo), bhi = _mm_load_ps(b.hi);
        return (_mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(alo, bhi), _mm_cmple_ps(blo, ahi))) & 7) == 7;
#else
        return (a.lo[0] <= b.hi[0]) & (b.lo[0] <= a.hi[0]) & (a.lo[1] <= b.hi[1]) & (b.lo[1] <= a.hi[1]) &
               (a.lo[2] <= b.hi[2]) & (b.lo[2] <= a.hi[2]);
#endif
    }
    static int Cell(float v, float origin, float inv, int cells) {
        float f = (v - origin) * inv;
        if (!(f > 0)) return 0;
        // Positive here, so truncation is the floor (and much cheaper than calling it).
        return f >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(f);
    }
    static bool Finite(const Aabb& b) {
        // v - v is 0 for a finite v and NaN for an infinite or NaN one, and a NaN carries
        // through the sum.
        const float zero = (b.min.x - b.min.x) + (b.min.y - b.min.y) + (b.min.z - b.min.z) + (b.max.x - b.max.x) +
                           (b.max.y - b.max.y) + (b.max.z - b.max.z);
        return zero == 0;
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
    std::vector<Small> m_entries;       // grouped by cell
    std::vector<int> m_large;           // large boxes, ascending
    std::vector<float> m_extent;

    // FindPairs' own grid: one entry per box that fits a cell, grouped by cell.
    // Boxes of a run tested without a loop: runs within a row, runs in the row below.
    static constexpr uint32_t kRowProbe = 2, kBelowProbe = 4;
    // Up to this many boxes, Candidates tries every pair instead (FewPairs), from columns of
    // their sides and tags.
    static constexpr int kFewBoxes = 24;
    struct Few {
        int index[kFewBoxes];
        alignas(16) float side[6][kFewBoxes];  // min x, z, y, max x, z, y
        alignas(16) uint32_t tag[kFewBoxes];
    };
    static_assert(kFewBoxes % 4 == 0);
    Few m_few;
    void FewPairs(const Aabb* boxes, const uint8_t* tags, uint8_t need, int n);
    // The first `used` candidates ordered within each pair and filtered by tags.
    const std::vector<std::pair<int, int>>& FilterCandidates(size_t used, const uint8_t* tags, uint8_t need);
    void BuildPairGrid(const Aabb* boxes, int n);
    // Picks cell size and origin for these boxes; false when none is finite.
    bool ChoosePairLayout(const Aabb* boxes, size_t count);
    // Counts the boxes into the cells of the current layout; with `check`, false when the layout
    // no longer suits them.
    bool BinPairCells(const Aabb* boxes, size_t count, bool check);
    std::vector<uint32_t> m_bucket;
    std::vector<std::pair<int, int>> m_sorted;
    float m_pOriginX = 0, m_pOriginZ = 0, m_pInv = 1, m_pCellSize = 1;
    float m_pWidest = 0;          // the widest ordinary box when the layout was chosen
    size_t m_pLayoutFor = 0;      // boxes the layout was chosen for (0: none yet)
    size_t m_pWidePlanned = 0;    // boxes too wide for a cell then
    int m_pCellsX = 1, m_pCellsZ = 1;
    std::vector<uint32_t> m_pStart;  // prefix sums, cells + 1
    std::vector<uint32_t> m_pCell;   // per box: its cell, or a marker
    std::vector<Small> m_small;      // grouped by cell, ascending index within a cell
    std::vector<int> m_wide;         // finite boxes too wide for a cell, ascending
    std::vector<std::pair<int, int>> m_candidates;
};

template <class Accept>
void GridBroadphase::FindPairs(const Aabb* boxes, const uint8_t* tags, uint8_t need, int n,
                               std::vector<std::pair<int, int>>& out, Accept&& accept) {
    out.clear();
    for (auto [i, j] : Candidates(boxes, tags, need, n))
        if (accept(i, j)) out.emplace_back(i, j);
    SortPairs(out, n);
}

template <class Visit>
void GridBroadphase::ForEachOverlap(const Aabb& box, Visit&& visit) const {
    if (m_count == 0 || !Finite(box)) return;
    for (int i : m_large)
        if (box.Overlaps(m_boxes[i])) visit(i);
    const Range r = RangeOf(box);
    // Both are finite here, so "meet" is exactly "no side apart".
    const Small probe = Small::Of(box, -1);
    const Small* entries = m_entries.data();
    for (int z = r.z0; z <= r.z1; ++z) {
        const size_t row = static_cast<size_t>(z) * static_cast<size_t>(m_cellsX);
        for (int x = r.x0; x <= r.x1; ++x) {
            const uint32_t begin = m_cellStart[row + static_cast<size_t>(x)], end = m_cellStart[row + static_cast<size_t>(x) + 1];
            for (uint32_t k = begin; k < end; ++k) {
                const Small& e = entries[k];
                if (!Meet(probe, e)) continue;
                // A box spanning several cells is met in each shared one: only the first counts.
                if (std::max(static_cast<int>(e.spare & 0xffffu), r.x0) != x || std::max(static_cast<int>(e.spare >> 16), r.z0) != z) continue;
                visit(e.index);
            }
        }
    }
}
