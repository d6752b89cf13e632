#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/scene/Transform.h"

STONEWOOD_COMPONENT(BoxCollider, "BoxCollider");

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>();
    t.Field("size", &BoxCollider::size);
}

WorldShape BoxCollider::ComputeWorldShape() const {
    const Transform* tr = transform();
    Vector3 s = tr->lossyScale();
    Quaternion q = tr->rotation();
    Vector3 half(std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f);
    return WorldShape::Box(tr->TransformPoint(center), q * Vector3::right(), q * Vector3::up(), q * Vector3::forward(), half);
}
