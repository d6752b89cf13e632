/*
 * Builds a world-space capsule, as a segment and a radius, from local radius, height and axis
 * under a given pose.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Pose.h"
#include "engine/scene/GameObject.h"

STONEWOOD_COMPONENT(CapsuleCollider, "CapsuleCollider");

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>();
    t.Field("radius", &CapsuleCollider::m_radius).Min(0).Doc("Radius of the capsule, in local units");
    t.Field("height", &CapsuleCollider::m_height).Min(0)
        .Doc("Length of the capsule end to end, caps included (below twice the radius: a sphere)");
    t.Field("direction", &CapsuleCollider::m_direction).Range(0, 2)
        .Doc("Local axis the capsule lies along: 0 is x, 1 is y, 2 is z");
}

WorldShape CapsuleCollider::ShapeAt(const WorldPose& pose) const {
    const Vector3& s = pose.scale;
    // Keeps the index within the vector's three components, whatever value is stored.
    int axis = std::clamp(m_direction, 0, 2);
    float sa = std::fabs(s[axis]);
    // The cross-section must stay round, so the larger of the two sideways scales wins.
    float sr = std::max(std::fabs(s[(axis + 1) % 3]), std::fabs(s[(axis + 2) % 3]));
    float r = m_radius * sr;
    // Caps count towards the height: radius 0.5 and height 2 unscaled leave 0.5; height 0.8 clamps
    // to 0, a sphere.
    float halfSegment = std::max(0.0f, m_height * sa * 0.5f - r);
    Vector3 local;
    local[axis] = 1;
    Vector3 dir = WorldPose::Rotate(pose.rotation, local);
    Vector3 c = pose.Point(center());
    return WorldShape::Capsule(c - dir * halfSegment, c + dir * halfSegment, r);
}
