#pragma once
#include "engine/core/Vector3.h"

// The curve formula shared by curve movers and their guides.
class Curve {
public:
    // Quadratic Bezier through p0 and p2, bent toward p1. t is not clamped: values outside
    // [0, 1] extrapolate along the same curve.
    static Vector3 QuadraticBezierCurves(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t);
};
