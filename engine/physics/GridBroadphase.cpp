#include "engine/physics/GridBroadphase.h"

void GridBroadphase::Build(const Aabb* boxes, int n) {
    m_boxes = boxes;
    m_count = std::max(n, 0);
    const size_t count = static_cast<size_t>(m_count);
    m_ranges.resize(count);
    m_extent.resize(count);
    m_large.clear();

    // Bounds of the finite boxes and their typical size. Outliers (big zones) would blow the cell
    // size up for everyone, so the mean is taken again without them.
    float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
    double sum = 0;
    int finite = 0;
    for (size_t i = 0; i < count; ++i) {
        const Aabb& b = boxes[i];
        if (!Finite(b)) {
            m_extent[i] = -1;
            continue;
        }
        minX = std::min(minX, b.min.x);
        minZ = std::min(minZ, b.min.z);
        maxX = std::max(maxX, b.max.x);
        maxZ = std::max(maxZ, b.max.z);
        float e = std::max(b.max.x - b.min.x, b.max.z - b.min.z);
        m_extent[i] = e;
        sum += e;
        ++finite;
    }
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
    for (;;) {
        m_inv = 1.0f / cell;
        double cx = std::ceil(static_cast<double>(width) * m_inv), cz = std::ceil(static_cast<double>(depth) * m_inv);
        if (cx * cz <= 2.0 * maxCells && cx <= 65535 && cz <= 65535) {
            m_cellsX = std::max(1, static_cast<int>(cx));
            m_cellsZ = std::max(1, static_cast<int>(cz));
            break;
        }
        cell *= 1.5f;  // a long thin arena: fewer, wider cells
    }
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
