/*
 * Turns a box's local size and centre into a world-space oriented box for a given pose, and
 * describes the size field to the type system.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/physics/Pose.h"
#include "engine/scene/GameObject.h"

STONEWOOD_COMPONENT(BoxCollider, "BoxCollider");

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>();
    t.Field("size", &BoxCollider::m_size).Doc("Width, height and depth of the box in local units, scaled with the object");
}

WorldShape BoxCollider::ShapeAt(const WorldPose& pose) const {
    const Vector3& s = pose.scale;
    // The absolute value keeps half extents non-negative under mirrored scale: size 2 at scale -3
    // gives 3.
    Vector3 half(std::fabs(m_size.x * s.x) * 0.5f, std::fabs(m_size.y * s.y) * 0.5f, std::fabs(m_size.z * s.z) * 0.5f);
    Vector3 x, y, z;
    pose.Axes(x, y, z);
    return WorldShape::Box(pose.Point(center()), x, y, z, half);
}
