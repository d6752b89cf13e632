#pragma once
#include <cstdint>

#include "engine/core/Vector3.h"
#include "engine/physics/Shapes.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

class PhysicsWorld;
struct WorldPose;

// Base of every collider. The world shape follows the object's transform (position, rotation
// and scale) and is recomputed whenever it is asked for. A trigger reports the colliders that
// enter, stay in and leave it; a solid collider blocks character movers. Switching the component
// off (SetEnabled(false)) or deactivating its object ends its contacts without a leave report.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center;  // in the object's local space

    WorldShape ComputeWorldShape() const;
    Aabb bounds() const { return ComputeWorldShape().Bounds(); }
    // The world shape for the object standing at `pose` (its transform's).
    virtual WorldShape ShapeAt(const WorldPose& pose) const = 0;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<Collider>& t);

private:
    friend class PhysicsWorld;
    PhysicsWorld* m_physics = nullptr;
    uint32_t m_serial = 0;  // registration order, the order contacts are reported in
    uint32_t m_epoch = 0;   // bumped each time the collider stops being live
};
