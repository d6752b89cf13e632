#include "engine/physics/GridBroadphase.h"

#include <limits>

float GridBroadphase::FitCells(float width, float depth, float maxCells, float cell, int& cellsX, int& cellsZ) {
    // Boxes spread wider than a float can measure (each finite, but far apart): one cell holds
    // them all, slow but finite, where growing the cell would never make it fit.
    if (!std::isfinite(width) || !std::isfinite(depth) || !std::isfinite(cell)) {
        cellsX = cellsZ = 1;
        return std::numeric_limits<float>::max();
    }
    for (;;) {
        const float inv = 1.0f / cell;
        double cx = std::ceil(static_cast<double>(width) * inv), cz = std::ceil(static_cast<double>(depth) * inv);
        if (cx * cz <= 2.0 * maxCells && cx <= 65535 && cz <= 65535) {
            cellsX = std::max(1, static_cast<int>(cx));
            cellsZ = std::max(1, static_cast<int>(cz));
            return cell;
        }
        cell *= 1.5f;  // a long thin arena: fewer, wider cells
        if (!std::isfinite(cell)) {
            cellsX = cellsZ = 1;
            return std::numeric_limits<float>::max();
        }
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
        float e = std::max(b.max.x - b.min.x, b.max.z - b.min.z);
        if (!std::isfinite(e)) {
            // Finite corners, but wider than a float can measure: kept out of the layout (it
            // would make the grid infinitely wide) and tested against everything, as big boxes are.
            m_extent[i] = std::numeric_limits<float>::max();
            continue;
        }
        ex.minX = std::min(ex.minX, b.min.x);
        ex.minZ = std::min(ex.minZ, b.min.z);
        ex.maxX = std::max(ex.maxX, b.max.x);
        ex.maxZ = std::max(ex.maxZ, b.max.z);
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
        for (size_t i = 0; i < count; ++i) {
            m_ranges[i] = {m_extent[i] < 0 ? kSkip : kLarge, 0, 0, 0};
            if (m_extent[i] >= 0) m_large.push_back(static_cast<int>(i));
        }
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
        const Small e = Small::Of(b, static_cast<int>(i), static_cast<uint32_t>(r.x0) | (static_cast<uint32_t>(r.z0) << 16));
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x)
                m_entries[m_fill[static_cast<size_t>(z) * static_cast<size_t>(m_cellsX) + static_cast<size_t>(x)]++] = e;
    };
    // Filling in index order keeps every cell's entries ascending by index.
    for (size_t i = 0; i < count; ++i) fill(i);
}

bool GridBroadphase::ChoosePairLayout(const Aabb* boxes, size_t count) {
    const Extents ex = MeasureExtents(boxes, count);
    const float minX = ex.minX, minZ = ex.minZ, maxX = ex.maxX, maxZ = ex.maxZ;
    const double sum = ex.sum;
    const int finite = ex.finite;
    m_pLayoutFor = 0;
    if (finite == 0) return false;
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
    m_pCellSize = cell;
    m_pInv = 1.0f / cell;
    m_pOriginX = minX;
    m_pOriginZ = minZ;
    m_pWidest = widest;
    m_pLayoutFor = count;
    return true;
}

bool GridBroadphase::BinPairCells(const Aabb* boxes, size_t count, bool check) {
    constexpr uint32_t kNone = UINT32_MAX, kWide = UINT32_MAX - 1;
    m_wide.clear();
    m_pStart.assign(static_cast<size_t>(m_pCellsX) * static_cast<size_t>(m_pCellsZ) + 2, 0);
    // A box no wider than 0.9 cell begins at most one cell before any box it meets, whatever the
    // rounding (clamping at the grid's edges only brings cells closer); wider ones go to the
    // wide list.
    const float fits = 0.9f * m_pCellSize;
    float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY, maxFit = 0;
    for (size_t i = 0; i < count; ++i) {
        const Aabb& b = boxes[i];
        if (!Finite(b)) {
            m_pCell[i] = kNone;
            continue;
        }
        minX = std::min(minX, b.min.x);
        minZ = std::min(minZ, b.min.z);
        maxX = std::max(maxX, b.max.x);
        maxZ = std::max(maxZ, b.max.z);
        const float e = std::max(b.max.x - b.min.x, b.max.z - b.min.z);
        if (e > fits) {
            m_pCell[i] = kWide;
            m_wide.push_back(static_cast<int>(i));
            continue;
        }
        maxFit = std::max(maxFit, e);
        const uint32_t c = static_cast<uint32_t>(Cell(b.min.z, m_pOriginZ, m_pInv, m_pCellsZ)) * static_cast<uint32_t>(m_pCellsX) +
                           static_cast<uint32_t>(Cell(b.min.x, m_pOriginX, m_pInv, m_pCellsX));
        m_pCell[i] = c;
        ++m_pStart[c + 2];
    }
    if (!check) {
        m_pWidePlanned = m_wide.size();
        return true;
    }
    // The layout still suits the boxes when about as many are too wide for it as when it was
    // chosen, they still spread over most of the grid without running far past its edges, and
    // the cells are not much larger than the boxes need.
    const float gridW = static_cast<float>(m_pCellsX) * m_pCellSize, gridD = static_cast<float>(m_pCellsZ) * m_pCellSize;
    const bool inside = minX >= m_pOriginX - m_pCellSize && minZ >= m_pOriginZ - m_pCellSize &&
                        maxX <= m_pOriginX + gridW + m_pCellSize && maxZ <= m_pOriginZ + gridD + m_pCellSize;
    return m_wide.size() <= m_pWidePlanned + count / 64 + 4 && inside &&
           (maxX - minX) * (maxZ - minZ) >= 0.25f * gridW * gridD && maxFit >= 0.6f * m_pWidest;
}

void GridBroadphase::BuildPairGrid(const Aabb* boxes, int n) {
    const size_t count = static_cast<size_t>(std::max(n, 0));
    m_pCell.resize(count);
    constexpr uint32_t kWide = UINT32_MAX - 1;
    // Between two calls the boxes mostly move a little: the last layout is tried first and
    // chosen anew only when it no longer suits them. (Any layout gives the same pairs; only the
    // time it takes differs.)
    const bool kept = m_pLayoutFor > 0 && count * 5 >= m_pLayoutFor * 4 && count * 4 <= m_pLayoutFor * 5 &&
                      BinPairCells(boxes, count, true);
    if (!kept) {
        if (!ChoosePairLayout(boxes, count)) {
            std::fill(m_pCell.begin(), m_pCell.end(), UINT32_MAX);
            m_wide.clear();
            m_pCellsX = m_pCellsZ = 1;
            m_pStart.assign(2, 0);
            m_small.clear();
            return;
        }
        BinPairCells(boxes, count, false);
    }
    const size_t cells = static_cast<size_t>(m_pCellsX) * static_cast<size_t>(m_pCellsZ);
    // Counting sort: m_pStart[c + 1] becomes the write position of cell c, then its end.
    for (size_t c = 2; c < cells + 2; ++c) m_pStart[c] += m_pStart[c - 1];
    // Past the last box, enough boxes that never meet anything (see Candidates).
    m_small.resize(m_pStart[cells + 1] + std::max(kRowProbe, kBelowProbe));
    const Aabb never{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (size_t k = m_pStart[cells + 1]; k < m_small.size(); ++k) m_small[k] = Small::Of(never, -1);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = m_pCell[i];
        if (c >= kWide) continue;
        const Aabb& b = boxes[i];
        m_small[m_pStart[c + 1]++] = Small::Of(b, static_cast<int>(i));
    }
    m_pStart.pop_back();  // cells + 1 prefix sums remain
}

const std::vector<std::pair<int, int>>& GridBroadphase::Candidates(const Aabb* boxes, const uint8_t* tags, uint8_t need, int n) {
    m_candidates.clear();
    if (n < 2) return m_candidates;
    // Whether two boxes meet is a coin toss for the branch predictor, so every candidate is
    // written and the write position advances only for those that meet.
    std::vector<std::pair<int, int>>& cand = m_candidates;
    size_t used = 0;
    auto room = [&](size_t more) {
        if (cand.size() < used + more) cand.resize(std::max(used + more, 2 * cand.size()));
    };
    if (n <= kFewBoxes) {
        FewPairs(boxes, tags, need, n);
        return m_candidates;
    }
    BuildPairGrid(boxes, n);
    const Small* e = m_small.data();
    const uint32_t* start = m_pStart.data();
    const int cx = m_pCellsX, cz = m_pCellsZ;
    // Box by box, in cell order: the rest of its cell and the next one along the row, then the
    // three cells below. Most of these runs are a few boxes long, so the first kProbe of each
    // are tested whatever its length (the grid is padded so that reading past the end is safe,
    // and the lanes past the run are masked off): that keeps the branch predictor out of it.
    const uint32_t total = m_pStart[static_cast<size_t>(cx) * static_cast<size_t>(cz)];
    auto run = [&]<uint32_t kProbe>(const Small& ea, uint32_t from, uint32_t to) {
        const uint32_t len = to - from;
        room(std::max(len, kProbe));
        for (uint32_t k = 0; k < kProbe; ++k) {
            const Small& eb = e[from + k];
            cand[used] = {ea.index, eb.index};
            used += Meet(ea, eb) & (k < len);
        }
        if (len > kProbe) [[unlikely]] {
            for (uint32_t b = from + kProbe; b < to; ++b) {
                cand[used] = {ea.index, e[b].index};
                used += Meet(ea, e[b]);
            }
        }
    };
    for (uint32_t a = 0; a < total; ++a) {
        const Small& ea = e[a];
        const int x = Cell(ea.lo[0], m_pOriginX, m_pInv, cx), z = Cell(ea.lo[1], m_pOriginZ, m_pInv, cz);
        const size_t cell = static_cast<size_t>(z) * static_cast<size_t>(cx) + static_cast<size_t>(x);
        run.template operator()<kRowProbe>(ea, a + 1, start[x + 1 < cx ? cell + 2 : cell + 1]);
        if (z + 1 < cz) {
            const size_t next = cell - static_cast<size_t>(x) + static_cast<size_t>(cx);
            run.template operator()<kBelowProbe>(ea, start[next + static_cast<size_t>(std::max(x - 1, 0))], start[next + static_cast<size_t>(std::min(x + 1, cx - 1)) + 1]);
        }
    }
    // Wide boxes: against the small ones in every cell they reach (and one more on the low
    // sides, where a small box may begin and reach in), then against each other.
    for (size_t k = 0; k < m_wide.size(); ++k) {
        const int i = m_wide[k];
        const Aabb& b = boxes[i];
        const Small w = Small::Of(b, i);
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
            const int j = m_wide[l];
            cand[used] = {i, j};
            used += b.Overlaps(boxes[j]);
        }
    }
    return FilterCandidates(used, tags, need);
}

void GridBroadphase::FewPairs(const Aabb* boxes, const uint8_t* tags, uint8_t need, int n) {
    // So few boxes that trying every pair costs less than laying out a grid; they are tried four
    // at a time, from columns of their sides. Boxes that are not finite are left out here as the
    // grid leaves them out, and the columns are padded with boxes that meet nothing.
    Few& f = m_few;
    size_t count = 0;
    for (int i = 0; i < n; ++i) {
        const Aabb& b = boxes[i];
        if (!Finite(b)) continue;
        f.index[count] = i;
        f.side[0][count] = b.min.x;
        f.side[1][count] = b.min.z;
        f.side[2][count] = b.min.y;
        f.side[3][count] = b.max.x;
        f.side[4][count] = b.max.z;
        f.side[5][count] = b.max.y;
        f.tag[count] = tags ? tags[i] : need;
        ++count;
    }
    const size_t padded = (count + 3) & ~size_t{3};
    for (size_t p = count; p < padded; ++p) {
        f.index[p] = -1;
        for (int k = 0; k < 3; ++k) f.side[k][p] = INFINITY;
        for (int k = 3; k < 6; ++k) f.side[k][p] = -INFINITY;
        f.tag[p] = 0;
    }
    std::vector<std::pair<int, int>>& cand = m_candidates;
    for (size_t a = 0; a + 1 < count; ++a) {
        // From the first block holding a box after `a`; lanes up to `a` are masked off.
        const size_t from = (a + 1) & ~size_t{3};
        unsigned first = ~((1u << ((a + 1) & 3)) - 1u) & 15u;
#if defined(__SSE2__)
        const __m128 lx = _mm_set1_ps(f.side[0][a]), lz = _mm_set1_ps(f.side[1][a]), ly = _mm_set1_ps(f.side[2][a]);
        const __m128 hx = _mm_set1_ps(f.side[3][a]), hz = _mm_set1_ps(f.side[4][a]), hy = _mm_set1_ps(f.side[5][a]);
        const __m128i ta = _mm_set1_epi32(static_cast<int>(f.tag[a])), want = _mm_set1_epi32(need);
        for (size_t b = from; b < padded; b += 4, first = 15u) {
            const __m128 x = _mm_and_ps(_mm_cmple_ps(lx, _mm_load_ps(&f.side[3][b])), _mm_cmple_ps(_mm_load_ps(&f.side[0][b]), hx));
            const __m128 z = _mm_and_ps(_mm_cmple_ps(lz, _mm_load_ps(&f.side[4][b])), _mm_cmple_ps(_mm_load_ps(&f.side[1][b]), hz));
            const __m128 y = _mm_and_ps(_mm_cmple_ps(ly, _mm_load_ps(&f.side[5][b])), _mm_cmple_ps(_mm_load_ps(&f.side[2][b]), hy));
            const __m128i tb = _mm_load_si128(reinterpret_cast<const __m128i*>(&f.tag[b]));
            const __m128 tagged = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(ta, tb), want), want));
            unsigned bits = static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(_mm_and_ps(x, z), _mm_and_ps(y, tagged)))) & first;
#else
        for (size_t b = from; b < padded; b += 4, first = 15u) {
            unsigned bits = 0;
            for (unsigned l = 0; l < 4; ++l) {
                bool m = ((f.tag[a] | f.tag[b + l]) & need) == need;
                for (int k = 0; k < 3; ++k) m = m && f.side[k][a] <= f.side[k + 3][b + l] && f.side[k][b + l] <= f.side[k + 3][a];
                bits |= static_cast<unsigned>(m) << l;
            }
            bits &= first;
#endif
            for (; bits; bits &= bits - 1) cand.emplace_back(f.index[a], f.index[b + static_cast<size_t>(__builtin_ctz(bits))]);
        }
    }
}

const std::vector<std::pair<int, int>>& GridBroadphase::FilterCandidates(size_t used, const uint8_t* tags, uint8_t need) {
    // Ordered within each pair, and the tag filter (cheaper here, once per meeting pair, than
    // in the search, once per pair tried).
    std::vector<std::pair<int, int>>& cand = m_candidates;
    size_t kept = 0;
    for (size_t q = 0; q < used; ++q) {
        const auto [a, b] = cand[q];
        const int i = std::min(a, b), j = std::max(a, b);
        cand[kept] = {i, j};
        kept += !tags || ((tags[i] | tags[j]) & need) == need;
    }
    cand.resize(kept);
    return cand;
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
