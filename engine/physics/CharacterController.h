#pragma once
#include "engine/physics/Collider.h"

// A moving capsule, always upright (world Y), that collides with solid colliders and the
// ground. It is also a collider of its own: triggers report it, other movers bump into it.
//
// The ground is the plane y = PhysicsWorld::groundHeight (0 by default) plus the top of any
// solid collider the capsule rests on.
class CharacterController : public Collider {
public:
    CharacterController() { ShapeFields(&radius, &height); }
    float radius = 0.5f;
    float height = 2.0f;       // end to end, caps included
    float slopeLimit = 45.0f;  // steepest surface (degrees) that counts as ground

    static constexpr float kGravity = 9.81f;

    WorldShape ShapeAt(const WorldPose& pose) const override;

    // Moves by a displacement at once, sliding along solid colliders and standing on the ground.
    // A disabled or inactive controller does not move.
    void Move(const Vector3& displacement);
    // Moves with a velocity in units per second over the current frame time (inside a physics
    // step that is the fixed step), plus gravity. The vertical part of the velocity is ignored.
    // Returns whether the controller is grounded afterwards.
    bool SimpleMove(const Vector3& velocity);

    bool isGrounded() const { return m_grounded; }
    // Actual velocity of the last move (its displacement over the frame time).
    Vector3 velocity() const { return m_velocity; }

    static void Describe(TypeBuilder<CharacterController>& t);

private:
    bool m_grounded = false;
    Vector3 m_velocity;
    float m_fallSpeed = 0;  // accumulated by SimpleMove while airborne
};
