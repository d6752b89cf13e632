#include "engine/core/Percentile.h"

#include <algorithm>
#include <cstddef>

double PercentileOfSorted(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const double last = static_cast<double>(sorted.size() - 1);
    // Written so that NaN lands on the first entry rather than past the end.
    const double rank = p > 0 ? std::min(p, 1.0) * last : 0.0;
    return sorted[static_cast<size_t>(rank)];
}

double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    return PercentileOfSorted(samples, p);
}
