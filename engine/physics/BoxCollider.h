#pragma once
#include "engine/physics/Collider.h"

class BoxCollider : public Collider {
public:
    BoxCollider() { ShapeFields(&size.x, &size.y, &size.z); }
    Vector3 size = Vector3::one();

    // An oriented box: the object's rotation, the size scaled per axis.
    WorldShape ShapeAt(const WorldPose& pose) const override;
    static void Describe(TypeBuilder<BoxCollider>& t);
};
