#pragma once
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Transform.h"

// The world pose of a transform, read once per collider per step. Objects without a parent (most
// colliders) read their local values directly; others go through the transform's own
// composition, so both give exactly what Transform::TransformPoint gives.
struct WorldPose {
    const Transform* transform;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;

    explicit WorldPose(const Transform* t) : transform(t) {
        if (!t->parent()) {
            position = t->localPosition();
            rotation = t->localRotation();
            scale = t->localScale();
        } else {
            position = t->position();
            rotation = t->rotation();
            scale = t->lossyScale();
        }
    }

    static Vector3 Rotate(const Quaternion& q, const Vector3& v) {
        // v' = v + 2w(q x v) + 2 q x (q x v), as Quaternion's own operator.
        Vector3 u{q.x, q.y, q.z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * q.w + Vector3::Cross(u, t);
    }
    Vector3 Point(const Vector3& local) const {
        if (transform->parent()) return transform->TransformPoint(local);
        return Rotate(rotation, Vector3::Scale(scale, local)) + position;
    }
    // The rotated unit axes (columns of the rotation matrix).
    void Axes(Vector3& x, Vector3& y, Vector3& z) const {
        const Quaternion& q = rotation;
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        x = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
        y = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
        z = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    }
};
