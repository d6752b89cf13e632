#pragma once
#include "engine/physics/Collider.h"

class SphereCollider : public Collider {
public:
    SphereCollider() { ShapeFields(&radius); }
    float radius = 0.5f;

    // The radius scales with the largest axis of the object's scale.
    WorldShape ShapeAt(const WorldPose& pose) const override;
    static void Describe(TypeBuilder<SphereCollider>& t);
};
