#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Pose.h"
#include "engine/scene/GameObject.h"

STONEWOOD_COMPONENT(SphereCollider, "SphereCollider");

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::radius).Min(0);
}

void SphereCollider::ShapeAt(const WorldPose& pose, WorldShape& shape, Aabb& bounds) const {
    const Vector3& s = pose.scale;
    float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    shape = WorldShape::Sphere(pose.Point(center), radius * k);
    bounds = WorldShape::CapsuleBounds(shape.a, shape.b, shape.radius);
}
