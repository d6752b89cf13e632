#pragma once
#include <climits>
#include <cmath>

// Arithmetic on counters, health and damage that stops at the ends of int instead of wrapping
// round (which is undefined, and would turn a full backpack empty or a dead wall whole), and
// float-to-int conversion that does the same (a float beyond int, or NaN, has no int to be).
namespace Saturate {
inline int ToInt(long long v) { return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v)); }
inline int Add(int a, int b) { return ToInt(static_cast<long long>(a) + b); }
inline int Sub(int a, int b) { return ToInt(static_cast<long long>(a) - b); }
// NaN reads as 0.
inline int ToInt(double v) {
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}
}  // namespace Saturate
