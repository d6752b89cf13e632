#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/Vector3.h"

// World-space collision shapes and the exact tests between them. A sphere is a capsule whose
// segment has no length, so every collider is one of two kinds: a swept sphere (capsule) or an
// oriented box. Touching shapes count as overlapping.

struct Aabb {
    Vector3 min, max;
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
};

struct WorldShape {
    enum class Kind : unsigned char { Capsule, Box };
    Kind kind = Kind::Capsule;
    // Capsule: the segment a-b swept by radius. Box: centre a, unit axes, half extents.
    Vector3 a, b;
    float radius = 0;
    Vector3 axis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    Vector3 half;

    static WorldShape Sphere(const Vector3& c, float r) {
        WorldShape s;
        s.a = s.b = c;
        s.radius = r;
        return s;
    }
    static WorldShape Capsule(const Vector3& p0, const Vector3& p1, float r) {
        WorldShape s;
        s.a = p0;
        s.b = p1;
        s.radius = r;
        return s;
    }
    static WorldShape Box(const Vector3& c, const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& halfExtents) {
        WorldShape s;
        s.kind = Kind::Box;
        s.a = c;
        s.axis[0] = x;
        s.axis[1] = y;
        s.axis[2] = z;
        s.half = halfExtents;
        return s;
    }

    Aabb Bounds() const {
        if (kind == Kind::Capsule) {
            const Vector3 r(radius, radius, radius);
            return {Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)) - r,
                    Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) + r};
        }
        const Vector3 e(std::fabs(axis[0].x) * half.x + std::fabs(axis[1].x) * half.y + std::fabs(axis[2].x) * half.z,
                        std::fabs(axis[0].y) * half.x + std::fabs(axis[1].y) * half.y + std::fabs(axis[2].y) * half.z,
                        std::fabs(axis[0].z) * half.x + std::fabs(axis[1].z) * half.y + std::fabs(axis[2].z) * half.z);
        return {a - e, a + e};
    }
};

namespace Shapes {

// Closest points between segments p0-p1 and q0-q1; returns the squared distance.
float ClosestSegmentSegment(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1, Vector3& onP,
                            Vector3& onQ);
Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
// Closest point of a segment to an oriented box (exact); returns the squared distance and the
// closest points on the segment and on the box.
float ClosestSegmentBox(const Vector3& p0, const Vector3& p1, const WorldShape& box, Vector3& onSeg, Vector3& onBox);
bool BoxesOverlap(const WorldShape& a, const WorldShape& b);

bool Overlap(const WorldShape& a, const WorldShape& b);

// How far, and along which unit direction, shape `a` must move to stop overlapping `b`.
// Returns false when they do not overlap.
bool Penetration(const WorldShape& a, const WorldShape& b, Vector3& direction, float& depth);

}  // namespace Shapes
