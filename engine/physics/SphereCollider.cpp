#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

STONEWOOD_COMPONENT(SphereCollider, "SphereCollider");

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::radius).Min(0);
}

WorldShape SphereCollider::ComputeWorldShape() const {
    const Transform* tr = transform();
    Vector3 s = tr->lossyScale();
    float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return WorldShape::Sphere(tr->TransformPoint(center), radius * k);
}
