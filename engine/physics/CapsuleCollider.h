#pragma once
#include "engine/physics/Collider.h"

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() { ShapeFields(&m_radius, &m_height, &m_direction); }
    float radius() const { return m_radius; }
    float height() const { return m_height; }  // end to end, caps included
    int direction() const { return m_direction; }  // local axis of the capsule: 0 = X, 1 = Y, 2 = Z
    void SetRadius(float r) { Reshape(m_radius, r); }
    void SetHeight(float h) { Reshape(m_height, h); }
    void SetDirection(int axis) { Reshape(m_direction, axis); }

    // The height scales with the object's scale along the capsule's axis, the radius with the
    // larger of the two other axes. A height below twice the radius makes a sphere.
    WorldShape ShapeAt(const WorldPose& pose) const override;
    static void Describe(TypeBuilder<CapsuleCollider>& t);

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};
