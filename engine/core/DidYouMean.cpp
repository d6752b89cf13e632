/*
 * Keeps the candidate with the smallest edit distance under a limit that grows with the word; on a
 * tie the earlier one stays.
 */
#include "engine/core/DidYouMean.h"

#include <algorithm>

#include "engine/core/EditDistance.h"

std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    size_t bestD = std::max<size_t>(2, word.size() / 4) + 1;
    for (auto& c : candidates) {
        size_t d = EditDistance(word, c);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    return best.empty() ? "" : " (did you mean \"" + best + "\"?)";
}
