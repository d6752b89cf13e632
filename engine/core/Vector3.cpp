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
    // The ends are returned as given: a follower that closes in with a fraction of 1 lands.
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    float la = a.magnitude(), lb = b.magnitude();
    float len = la + (lb - la) * t;
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 na = a / la, nb = b / lb;
    // atan2 of sine and cosine keeps small angles accurate, where acos of a float dot product
    // would give a noise of about 3e-4 rad near 1.
    Vector3 axis = Cross(na, nb);
    float theta = std::atan2(axis.magnitude(), Dot(na, nb));
    if (theta < 1e-3f) {
        // Nearly equal directions: along the chord, its length set to the interpolated one. The
        // chord converges where a rotation about a noisy axis would not; working in double keeps
        // the length correction from adding noise that would not shrink with the distance.
        double d[3], m2 = 0, da2 = 0, db2 = 0;
        for (int i = 0; i < 3; ++i) {
            d[i] = a[i] + (static_cast<double>(b[i]) - a[i]) * t;
            m2 += d[i] * d[i];
            da2 += static_cast<double>(a[i]) * a[i];
            db2 += static_cast<double>(b[i]) * b[i];
        }
        double dla = std::sqrt(da2), dlb = std::sqrt(db2);
        double scale = (dla + (dlb - dla) * t) / std::sqrt(m2);
        return {static_cast<float>(d[0] * scale), static_cast<float>(d[1] * scale), static_cast<float>(d[2] * scale)};
    }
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
