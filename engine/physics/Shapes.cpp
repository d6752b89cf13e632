/*
 * Computes squared distances between world shapes and turns them into overlap answers and push-out
 * vectors. Overlap and Penetration choose a routine by the kinds of the two shapes: two capsules
 * compare the distance between their segments with the summed radii, a capsule and a box compare
 * the segment's distance to the box with one radius, and two boxes go through separating axes,
 * which give only yes or no. Roots are taken only where a direction or depth needs one. No state
 * is kept between calls, and the box routines rely on unit, mutually perpendicular axes.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace {

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Squared distance of one coordinate to the interval [-h, h], and the clamped coordinate.
inline float Outside(float v, float h, float& clamped) {
    // With h = 1, a v of -3 clamps to -1 and returns (-3 + 1)^2 = 4.
    if (v < -h) {
        clamped = -h;
        return (v + h) * (v + h);
    }
    if (v > h) {
        clamped = h;
        return (v - h) * (v - h);
    }
    clamped = v;
    return 0;
}

}  // namespace

namespace Shapes {

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = Dot(ab, ab);
    // A segment without length, as a sphere has, would divide by zero below.
    if (len2 <= 1e-12f) return a;
    float t = std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

float ClosestSegmentSegment(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1, Vector3& onP,
                            Vector3& onQ) {
    const float eps = 1e-12f;
    Vector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a <= eps && e <= eps) {
        onP = p0;
        onQ = q0;
        return Dot(p0 - q0, p0 - q0);
    }
    if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Dot(d1, d2);
            float denom = a * e - b * b;
            // denom is a * e times the squared sine of the angle between the segments, so the
            // threshold does not depend on their lengths. Parallel segments have no single closest
            // pair; s = 0 is taken and t follows from it.
            s = denom > eps * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Clamping t moves the point on Q, so s is solved again for that end of Q; keeping the
            // old s would give too large a distance.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
    Vector3 d = onP - onQ;
    return Dot(d, d);
}

float ClosestSegmentBox(const Vector3& p0, const Vector3& p1, const WorldShape& box, Vector3& onSeg, Vector3& onBox) {
    // In the box's frame the squared distance along the segment is a convex, piecewise quadratic
    // function of the segment parameter, with breaks where a coordinate crosses a face plane.
    // Minimising each piece exactly gives the exact distance.
    const float h[3] = {box.half.x, box.half.y, box.half.z};
    Vector3 r0 = p0 - box.a, r1 = p1 - box.a;
    float s[3], d[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = Dot(r0, box.axis[i]);
        d[i] = Dot(r1, box.axis[i]) - s[i];
    }
    float breaks[8];
    int nb = 0;
    breaks[nb++] = 0;
    for (int i = 0; i < 3; ++i) {
        // A coordinate that hardly changes crosses no face plane, and dividing by d[i] would blow
        // up.
        if (std::fabs(d[i]) < 1e-12f) continue;
        for (float bound : {-h[i], h[i]}) {
            float t = (bound - s[i]) / d[i];
            if (t > 0 && t < 1) breaks[nb++] = t;
        }
    }
    breaks[nb++] = 1;
    for (int i = 1; i < nb; ++i)  // at most eight values
        for (int j = i; j > 0 && breaks[j - 1] > breaks[j]; --j) std::swap(breaks[j - 1], breaks[j]);

    float bestT = 0, best = INFINITY;
    for (int k = 0; k + 1 < nb; ++k) {
        float ta = breaks[k], tb = breaks[k + 1];
        // No break lies inside a piece, so its midpoint tells on which side of each slab the whole
        // piece is; the ends lie on the planes themselves and would be ambiguous.
        float tm = 0.5f * (ta + tb);
        // On this piece each coordinate stays below, inside or above its slab.
        float num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            float v = s[i] + d[i] * tm;
            float bound;
            if (v < -h[i]) bound = -h[i];
            else if (v > h[i]) bound = h[i];
            else continue;
            num += d[i] * (s[i] - bound);
            den += d[i] * d[i];
        }
        // Zero of the derivative, kept within the piece. For a segment from x = -3 to 3 through a
        // box of half extent 1, the first piece has num = 6 * (-3 + 1) = -12 and den = 36, so t =
        // 1/3, where the segment enters. A den of 0 means the distance is constant here.
        float t = den > 0 ? std::clamp(-num / den, ta, tb) : ta;
        float dist = 0, c;
        for (int i = 0; i < 3; ++i) dist += Outside(s[i] + d[i] * t, h[i], c);
        // Strictly less, so among equal distances the earliest point along the segment wins.
        if (dist < best) {
            best = dist;
            bestT = t;
        }
    }
    onSeg = p0 + (p1 - p0) * bestT;
    Vector3 local = onSeg - box.a;
    Vector3 q = box.a;
    for (int i = 0; i < 3; ++i) {
        float c;
        Outside(Dot(local, box.axis[i]), h[i], c);
        q += box.axis[i] * c;
    }
    onBox = q;
    return best;
}

bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    // Separating axes: 3 + 3 face normals and 9 edge cross products.
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};
    float R[3][3], AbsR[3][3];
    const float eps = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Dot(a.axis[i], b.axis[j]);
            // Nearly parallel edges have a cross product close to zero, which makes both sides of
            // the edge tests vanish; the added eps keeps rounding from reporting a false
            // separation there.
            AbsR[i][j] = std::fabs(R[i][j]) + eps;
        }
    // The centre offset in a's frame; R likewise expresses b's axes in it, so every test below
    // works on plain components.
    Vector3 tw = b.a - a.a;
    float t[3] = {Dot(tw, a.axis[0]), Dot(tw, a.axis[1]), Dot(tw, a.axis[2])};
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i], rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j], rb = eb[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    if (a.kind == K::Capsule && b.kind == K::Capsule) {
        Vector3 p, q;
        float r = a.radius + b.radius;
        return ClosestSegmentSegment(a.a, a.b, b.a, b.b, p, q) <= r * r;
    }
    if (a.kind == K::Box && b.kind == K::Box) return BoxesOverlap(a, b);
    // Exactly one of the two is a capsule by now, in either order.
    const WorldShape& cap = a.kind == K::Capsule ? a : b;
    const WorldShape& box = a.kind == K::Capsule ? b : a;
    Vector3 p, q;
    return ClosestSegmentBox(cap.a, cap.b, box, p, q) <= cap.radius * cap.radius;
}

bool Penetration(const WorldShape& a, const WorldShape& b, Vector3& direction, float& depth) {
    using K = WorldShape::Kind;
    if (a.kind != K::Capsule) return false;  // only capsules move with collisions
    Vector3 p, q;
    if (b.kind == K::Capsule) {
        float r = a.radius + b.radius;
        float d2 = ClosestSegmentSegment(a.a, a.b, b.a, b.b, p, q);
        // Touching shapes need no push, so equality returns false here although Overlap returns
        // true for it.
        if (d2 >= r * r) return false;
        float d = std::sqrt(d2);
        if (d > 1e-6f) {
            direction = (p - q) / d;
        } else {
            // Axes cross: push sideways, horizontally when possible.
            Vector3 side = Vector3::Cross(a.b - a.a, b.b - b.a);
            // Parallel axes, or a sphere's segment without length, leave no cross product; the
            // horizontal offset between the segment starts stands in, and a fixed axis if that
            // vanishes too.
            if (side.sqrMagnitude() < 1e-10f) side = Vector3(a.a.x - b.a.x, 0, a.a.z - b.a.z);
            direction = side.sqrMagnitude() > 1e-10f ? side.normalized() : Vector3::right();
        }
        depth = r - d;
        return true;
    }
    float d2 = ClosestSegmentBox(a.a, a.b, b, p, q);
    if (d2 >= a.radius * a.radius) return false;
    // At or near zero distance p - q has no usable direction, so that case goes on to the faces.
    if (d2 > 1e-12f) {
        float d = std::sqrt(d2);
        direction = (p - q) / d;
        depth = a.radius - d;
        return true;
    }
    // The segment reaches inside the box: leave through the nearest face.
    Vector3 local = p - b.a;
    const float h[3] = {b.half.x, b.half.y, b.half.z};
    int best = 0;
    float bestGap = INFINITY, sign = 1;
    for (int i = 0; i < 3; ++i) {
        float c = Dot(local, b.axis[i]);
        float gap = h[i] - std::fabs(c);
        if (gap < bestGap) {
            bestGap = gap;
            best = i;
            sign = c >= 0 ? 1.0f : -1.0f;
        }
    }
    direction = b.axis[best] * sign;
    // Distance from p to the face plus one radius: p at 0.7 with a half extent of 1 and a radius
    // of 0.5 gives 0.3 + 0.5 = 0.8.
    depth = bestGap + a.radius;
    return true;
}

}  // namespace Shapes
