#include "engine/core/Vector3.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"

float Vector3::Angle(const Vector3& a, const Vector3& b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    float c = std::clamp(Dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    float la = a.magnitude(), lb = b.magnitude();
    float len = la + (lb - la) * t;
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 na = a / la, nb = b / lb;
    float c = std::clamp(Dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(c);
    if (theta < 1e-6f) return na * len;
    Vector3 axis = Cross(na, nb);
    if (axis.sqrMagnitude() < 1e-12f) {
        // Opposite directions: turn about any axis perpendicular to a.
        axis = Cross(na, std::fabs(na.y) < 0.99f ? Vector3::up() : Vector3::right());
    }
    Vector3 dir = Quaternion::AngleAxis(theta * t * Mathf::Rad2Deg, axis) * na;
    return dir.normalized() * len;
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    float sq = normal.sqrMagnitude();
    if (sq < 1e-15f) return v;
    return v - normal * (Dot(v, normal) / sq);
}
