#pragma once
#include <vector>

// The value at fraction `p` (0 to 1, clamped) of the samples: the entry at rank floor(p * (n - 1))
// of them in ascending order, with no blending between neighbours, so p 1 is the maximum and
// every answer is a value that was measured. 0 when there are no samples.
double PercentileOfSorted(const std::vector<double>& sorted, double p);
// The same on samples in any order (sorts its copy).
double Percentile(std::vector<double> samples, double p);
