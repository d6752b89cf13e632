#pragma once
#include "engine/physics/Collider.h"

class BoxCollider : public Collider {
public:
    BoxCollider() { ShapeFields(&m_size.x, &m_size.y, &m_size.z); }
    const Vector3& size() const { return m_size; }
    void SetSize(const Vector3& size) { Reshape(m_size, size); }

    // An oriented box: the object's rotation, the size scaled per axis.
    WorldShape ShapeAt(const WorldPose& pose) const override;
    static void Describe(TypeBuilder<BoxCollider>& t);

private:
    Vector3 m_size = Vector3::one();
};
