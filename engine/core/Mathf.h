#pragma once
#include <cmath>

#include "engine/core/Saturate.h"

namespace Mathf {
constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Epsilon = 1.17549435e-38f;
// How far from the origin level data may place anything, on each axis. Far beyond the largest
// level; what lies further is a typing slip, and the navigation and physics grids would grow with it.
constexpr float WorldLimit = 100000.0f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// t = 1 returns b itself: a + (b - a) * 1 can miss it by a rounding step.
inline float Lerp(float a, float b, float t) {
    t = Clamp01(t);
    return t == 1.0f ? b : a + (b - a) * t;
}
// 0 to 1 with an eased start and end (zero slope at both), for t clamped to [0, 1].
inline float SmoothStep01(float t) {
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-30f);
}
// Nearest integer, halves to even; beyond int, the nearest end of it (NaN: 0).
inline int RoundToInt(float v) { return Saturate::ToInt(static_cast<double>(std::nearbyint(v))); }
inline float Round(float v) { return std::nearbyint(v); }
inline int CeilToInt(float v) { return Saturate::ToInt(static_cast<double>(std::ceil(v))); }
inline int FloorToInt(float v) { return Saturate::ToInt(static_cast<double>(std::floor(v))); }
}  // namespace Mathf
