/*
 * Fills the edit distance table row by row, keeping three rows that trade places.
 */
#include "engine/core/EditDistance.h"

#include <algorithm>
#include <cctype>
#include <vector>

size_t EditDistance(std::string_view a, std::string_view b) {
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    // Three rows of the table suffice: a swap looks two rows back.
    const size_t w = b.size() + 1;
    std::vector<size_t> before(w), last(w), row(w);
    for (size_t j = 0; j < w; ++j) last[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (size_t j = 1; j < w; ++j) {
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            // A swap costs one edit on top of the prefixes two letters shorter.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // Now last is the finished row, before the one above it, and row is stale storage to
        // overwrite.
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}
