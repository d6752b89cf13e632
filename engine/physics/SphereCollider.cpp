/*
 * Registers the sphere collider with its editable radius and turns its local centre and radius
 * into a world sphere for a given pose.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Pose.h"
#include "engine/scene/GameObject.h"

STONEWOOD_COMPONENT(SphereCollider, "SphereCollider");

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::m_radius).Min(0)
        .Doc("Radius of the sphere in local units, scaled by the object's largest axis");
}

WorldShape SphereCollider::ShapeAt(const WorldPose& pose) const {
    const Vector3& s = pose.scale;
    // Absolute values let mirrored scales count: (-3, 1, 2) gives 3.
    float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return WorldShape::Sphere(pose.Point(center()), m_radius * k);
}
