#pragma once
#include "engine/physics/Collider.h"

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() { ShapeFields(&radius, &height, &direction); }
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // local axis of the capsule: 0 = X, 1 = Y, 2 = Z

    // The height scales with the object's scale along the capsule's axis, the radius with the
    // larger of the two other axes. A height below twice the radius makes a sphere.
    WorldShape ShapeAt(const WorldPose& pose) const override;
    static void Describe(TypeBuilder<CapsuleCollider>& t);
};
