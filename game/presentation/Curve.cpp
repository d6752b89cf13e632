#include "game/presentation/Curve.h"

Vector3 Curve::QuadraticBezierCurves(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    const float u = 1.0f - t;
    // Kept in this nesting, per component, so results match the guides to the last bit.
    return Vector3(u * (u * p0.x + t * p1.x) + t * (u * p1.x + t * p2.x),
                   u * (u * p0.y + t * p1.y) + t * (u * p1.y + t * p2.y),
                   u * (u * p0.z + t * p1.z) + t * (u * p1.z + t * p2.z));
}
