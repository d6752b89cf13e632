#include "engine/physics/GridBroadphase.h"

float GridBroadphase::FitCells(float width, float depth, float maxCells, float cell, int& cellsX, int& cellsZ) {
    for (;;) {
        const float inv = 1.0f / cell;
        double cx = std::ceil(static_cast<double>(width) * inv), cz = std::ceil(static_cast<double>(depth) * inv);
        if (cx * cz <= 2.0 * maxCells && cx <= 65535 && cz <= 65535) {
            cellsX = std::max(1, static_cast<int>(cx));
            cellsZ = std::max(1, static_cast<int>(cz));
            return cell;
        }
        cell *= 1.5f;  // a long thin arena: fewer, wider cells
    }
}

GridBroadphase::Extents GridBroadphase::MeasureExtents(const Aabb* boxes, size_t count) {
    Extents ex;
    m_extent.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Aabb& b = boxes[i];
        if (!Finite(b)) {
            m_extent[i] = -1;
            continue;
        }
        ex.minX = std::min(ex.minX, b.min.x);
        ex.minZ = std::min(ex.minZ, b.min.z);
        ex.maxX = std::max(ex.maxX, b.max.x);
        ex.maxZ = std::max(ex.maxZ, b.max.z);
        float e = std::max(b.max.x - b.min.x, b.max.z - b.min.z);
        m_extent[i] = e;
        ex.sum += e;
        ++ex.finite;
    }
    return ex;
}

void GridBroadphase::Build(const Aabb* boxes, int n) {
    m_boxes = boxes;
    m_count = std::max(n, 0);
    const size_t count = static_cast<size_t>(m_count);
    m_ranges.resize(count);
    m_large.clear();

    // Bounds of the finite boxes and their typical size. Outliers (big zones) would blow the cell
    // size up for everyone, so the mean is taken again without them.
    const Extents ex = MeasureExtents(boxes, count);
    const float minX = ex.minX, minZ = ex.minZ, maxX = ex.maxX, maxZ = ex.maxZ;
    const double sum = ex.sum;
    const int finite = ex.finite;
    if (finite == 0) {
        for (auto& r : m_ranges) r = {kSkip, 0, 0, 0};
        m_cellsX = m_cellsZ = 1;
        m_cellStart.assign(2, 0);
        m_entries.clear();
        return;
    }
    float mean = static_cast<float>(sum / finite);
    double sum2 = 0;
    int n2 = 0;
    for (float e : m_extent)
        if (e >= 0 && e <= 4 * mean) {
            sum2 += e;
            ++n2;
        }
    float typical = n2 > 0 ? static_cast<float>(sum2 / n2) : mean;

    float width = std::max(maxX - minX, 1e-3f), depth = std::max(maxZ - minZ, 1e-3f);
    float cell = std::max(3 * typical, 1e-3f);
    // Never more than about two cells per box.
    float maxCells = 2.0f * static_cast<float>(finite) + 16.0f;
    cell = std::max(cell, std::sqrt(width * depth / maxCells));
    cell = FitCells(width, depth, maxCells, cell, m_cellsX, m_cellsZ);
    m_inv = 1.0f / cell;
    m_cell = cell;
    m_originX = minX;
    m_originZ = minZ;
    const size_t cells = static_cast<size_t>(m_cellsX) * static_cast<size_t>(m_cellsZ);
    m_cellStart.assign(cells + 1, 0);

    const float largeExtent = 8 * cell;
    for (size_t i = 0; i < count; ++i) {
        float e = m_extent[i];
        if (e < 0) {
            m_ranges[i] = {kSkip, 0, 0, 0};
            continue;
        }
        if (e > largeExtent) {
            m_ranges[i] = {kLarge, 0, 0, 0};
            m_large.push_back(static_cast<int>(i));
            continue;
        }
        const Range r = RangeOf(boxes[i]);
        m_ranges[i] = r;
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x)
                ++m_cellStart[static_cast<size_t>(z) * static_cast<size_t>(m_cellsX) + static_cast<size_t>(x) + 1];
    }
    for (size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
    m_entries.resize(m_cellStart[cells]);
    m_fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
    auto fill = [&](size_t i) {
        const Range& r = m_ranges[i];
        if (r.x0 < 0) return;
        const Aabb& b = boxes[i];
        const Entry e{b.min.x, b.max.x, b.min.z, b.max.z, b.min.y, b.max.y, static_cast<int>(i),
                      static_cast<uint16_t>(r.x0), static_cast<uint16_t>(r.z0)};
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x)
                m_entries[m_fill[static_cast<size_t>(z) * static_cast<size_t>(m_cellsX) + static_cast<size_t>(x)]++] = e;
    };
    // Filling in index order keeps every cell's entries ascending by index.
    for (size_t i = 0; i < count; ++i) fill(i);
}

void GridBroadphase::BuildPairGrid(const Aabb* boxes, int n) {
    const size_t count = static_cast<size_t>(std::max(n, 0));
    m_pCell.resize(count);
    m_wide.clear();
    constexpr uint32_t kNone = UINT32_MAX, kWide = UINT32_MAX - 1;

    const Extents ex = MeasureExtents(boxes, count);
    const float minX = ex.minX, minZ = ex.minZ, maxX = ex.maxX, maxZ = ex.maxZ;
    const double sum = ex.sum;
    const int finite = ex.finite;
    if (finite == 0) {
        std::fill(m_pCell.begin(), m_pCell.end(), kNone);
        m_pCellsX = m_pCellsZ = 1;
        m_pStart.assign(2, 0);
        m_small.clear();
        return;
    }
    // The cell fits the widest of the ordinary boxes with some room; outliers (big zones) are
    // left to the wide list instead of making every cell crowded.
    const float mean = static_cast<float>(sum / finite);
    double sum2 = 0;
    int n2 = 0;
    for (float e : m_extent)
        if (e >= 0 && e <= 4 * mean) {
            sum2 += e;
            ++n2;
        }
    const float typical = n2 > 0 ? static_cast<float>(sum2 / n2) : mean;
    float widest = 0;
    for (float e : m_extent)
        if (e <= 2 * typical) widest = std::max(widest, e);
    const float width = std::max(maxX - minX, 1e-3f), depth = std::max(maxZ - minZ, 1e-3f);
    float cell = std::max(1.15f * widest, 1e-3f);
    const float maxCells = 2.0f * static_cast<float>(finite) + 16.0f;
    cell = std::max(cell, std::sqrt(width * depth / maxCells));
    cell = FitCells(width, depth, maxCells, cell, m_pCellsX, m_pCellsZ);
    m_pInv = 1.0f / cell;
    m_pOriginX = minX;
    m_pOriginZ = minZ;
    const size_t cells = static_cast<size_t>(m_pCellsX) * static_cast<size_t>(m_pCellsZ);
    m_pStart.assign(cells + 2, 0);

    // A box no wider than 0.9 cell begins at most one cell before any box it meets, whatever the
    // rounding; wider ones go to the wide list.
    const float fits = 0.9f * cell;
    for (size_t i = 0; i < count; ++i) {
        const float e = m_extent[i];
        if (e < 0) {
            m_pCell[i] = kNone;
            continue;
        }
        if (e > fits) {
            m_pCell[i] = kWide;
            m_wide.push_back(static_cast<int>(i));
            continue;
        }
        const Aabb& b = boxes[i];
        const uint32_t c = static_cast<uint32_t>(Cell(b.min.z, m_pOriginZ, m_pInv, m_pCellsZ)) * static_cast<uint32_t>(m_pCellsX) +
                           static_cast<uint32_t>(Cell(b.min.x, m_pOriginX, m_pInv, m_pCellsX));
        m_pCell[i] = c;
        ++m_pStart[c + 2];
    }
    // Counting sort: m_pStart[c + 1] becomes the write position of cell c, then its end.
    for (size_t c = 2; c < cells + 2; ++c) m_pStart[c] += m_pStart[c - 1];
    m_small.resize(m_pStart[cells + 1]);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = m_pCell[i];
        if (c >= kWide) continue;
        const Aabb& b = boxes[i];
        m_small[m_pStart[c + 1]++] = {b.min.x, b.max.x, b.min.z, b.max.z, b.min.y, b.max.y, static_cast<int>(i), 0};
    }
    m_pStart.pop_back();  // cells + 1 prefix sums remain
}

void GridBroadphase::SortPairs(std::vector<std::pair<int, int>>& pairs, int n) {
    if (pairs.size() < 64) {
        std::sort(pairs.begin(), pairs.end());
        return;
    }
    m_bucket.assign(static_cast<size_t>(n) + 1, 0);
    for (const auto& p : pairs) ++m_bucket[static_cast<size_t>(p.first) + 1];
    for (size_t i = 1; i < m_bucket.size(); ++i) m_bucket[i] += m_bucket[i - 1];
    m_sorted.resize(pairs.size());
    for (const auto& p : pairs) m_sorted[m_bucket[static_cast<size_t>(p.first)]++] = p;
    // Each bucket now ends where the next begins and holds a few pairs: order them by second.
    size_t begin = 0;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        const size_t end = m_bucket[i];
        for (size_t a = begin + 1; a < end; ++a)
            for (size_t b = a; b > begin && m_sorted[b - 1].second > m_sorted[b].second; --b) std::swap(m_sorted[b - 1], m_sorted[b]);
        begin = end;
    }
    pairs.swap(m_sorted);
}
