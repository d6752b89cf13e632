#pragma once
#include "engine/physics/Collider.h"

class SphereCollider : public Collider {
public:
    SphereCollider() { ShapeFields(&m_radius); }
    float radius() const { return m_radius; }
    void SetRadius(float r) { Reshape(m_radius, r); }

    // The radius scales with the largest axis of the object's scale.
    WorldShape ShapeAt(const WorldPose& pose) const override;
    static void Describe(TypeBuilder<SphereCollider>& t);

private:
    float m_radius = 0.5f;
};
