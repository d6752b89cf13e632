/*
 * Moves an upright capsule through the solids around it and an optional flat ground, pushing it
 * out of whatever it enters so that it slides along walls and comes to rest on floors. A move
 * works on an offset from the start position and writes the transform once, at the end, together
 * with the grounded flag and the velocity. The gravity-driven variant builds on that plain move:
 * it reads the grounded flag left by the previous move to choose its fall speed, then reads the
 * new one.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Saturate.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(CharacterController, "CharacterController");

void CharacterController::Describe(TypeBuilder<CharacterController>& t) {
    t.Base<Collider>();
    t.Field("radius", &CharacterController::m_radius).Min(0)
        .Doc("Radius of the upright capsule that moves and collides, in units");
    t.Field("height", &CharacterController::m_height).Min(0).Doc("Height of the capsule end to end, caps included, in units");
    t.Field("slopeLimit", &CharacterController::slopeLimit).Range(0, 180)
        .Doc("Steepest surface that still counts as ground, in degrees");
    t.State("isGrounded", &CharacterController::m_grounded).Doc("The capsule stood on the ground after its last move");
    t.State("velocity", &CharacterController::m_velocity).Doc("Actual velocity of the last move, in units per second");
}

// The segment runs along world Y whatever the object's rotation. With radius 0.5, height 2 and
// scale 1, its ends lie 0.5 above and below the center; a height under twice the radius clamps
// that to 0, a sphere.
WorldShape CharacterController::ShapeAt(const WorldPose& pose) const {
    const Vector3& s = pose.scale;
    float r = m_radius * std::max(std::fabs(s.x), std::fabs(s.z));
    float halfSegment = std::max(0.0f, m_height * std::fabs(s.y) * 0.5f - r);
    Vector3 c = pose.Point(center());
    return WorldShape::Capsule(c - Vector3(0, halfSegment, 0), c + Vector3(0, halfSegment, 0), r);
}

namespace {
WorldShape Moved(const WorldShape& s, const Vector3& by) {
    WorldShape m = s;
    m.a += by;
    m.b += by;
    return m;
}
}  // namespace

void CharacterController::Move(const Vector3& displacement) {
    if (!isActiveAndEnabled()) return;
    Transform* tr = transform();
    const Vector3 start = tr->position();
    const WorldShape base = ComputeWorldShape();
    PhysicsWorld* physics = world().GetSystem<PhysicsWorld>();

    // Everything solid near the whole move, once: nothing else moves while this one does.
    const float r = std::max(base.radius, 0.01f);
    Aabb reach = base.Bounds();
    Aabb end = Moved(base, displacement).Bounds();
    const float margin = 0.05f;
    for (int i = 0; i < 3; ++i) {
        reach.min[i] = std::min(reach.min[i], end.min[i]) - margin;
        reach.max[i] = std::max(reach.max[i], end.max[i]) + margin;
    }
    std::vector<WorldShape> solids;
    if (physics) physics->CollectSolids(reach, gameObject(), solids);
    // Without a PhysicsWorld there are no solids, but a ground plane at height 0 still holds the
    // capsule.
    const bool groundPlane = physics ? physics->groundPlane : true;
    const float groundHeight = physics ? physics->groundHeight : 0.0f;
    // A push direction whose y reaches this cosine counts as ground: about 0.707 for 45 degrees.
    // Limits above 90 make it negative, hence the extra dir.y > 0 tests, which keep walls and
    // ceilings out.
    const float groundCos = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 180.0f) * Mathf::Deg2Rad);

    bool grounded = false;
    Vector3 offset;  // from the start position
    // Each push changes the offset at once, so the next solid is tested from the corrected place.
    // Leaving one solid can enter another, so up to four passes run, ending at the first without a
    // push.
    auto resolve = [&] {
        for (int iter = 0; iter < 4; ++iter) {
            bool pushed = false;
            for (const WorldShape& s : solids) {
                Vector3 dir;
                float depth;
                if (!Shapes::Penetration(Moved(base, offset), s, dir, depth) || depth <= 1e-6f) continue;
                offset += dir * depth;
                if (dir.y >= groundCos && dir.y > 0) grounded = true;
                pushed = true;
            }
            if (groundPlane) {
                float bottom = std::min(base.a.y, base.b.y) - base.radius + offset.y;
                if (bottom < groundHeight) {
                    offset.y += groundHeight - bottom;
                    grounded = true;
                    pushed = true;
                }
            }
            if (!pushed) break;
        }
    };

    // Steps of at most half the radius, so no thin wall is skipped.
    // A move too long for a float to measure (or not a number) goes nowhere.
    const float length = displacement.magnitude();
    if (!std::isfinite(length)) return;
    // Radius 0.5 and length 1.2 give 1.2 / 0.25 = 4.8, so 5 steps of 0.24. A zero move still takes
    // one step, which resolves existing overlaps.
    const int steps = std::clamp(Saturate::ToInt(std::ceil(static_cast<double>(length) / (0.5 * r))), 1, 64);
    Vector3 step = displacement / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        offset += step;
        resolve();
    }

    // Resting on something counts as grounded even when this move did not press into it.
    if (!grounded) {
        const float skin = 0.01f;
        if (groundPlane && std::min(base.a.y, base.b.y) - base.radius + offset.y <= groundHeight + skin) grounded = true;
        // The probe only sets the flag; the offset keeps its value.
        WorldShape probe = Moved(base, offset + Vector3(0, -skin, 0));
        for (const WorldShape& s : solids) {
            Vector3 dir;
            float depth;
            if (Shapes::Penetration(probe, s, dir, depth) && dir.y >= groundCos && dir.y > 0) {
                grounded = true;
                break;
            }
        }
    }

    tr->SetPosition(start + offset);
    m_grounded = grounded;
    float dt = world().deltaTime();
    // Measured from the resolved offset, so a blocked move reports less than was asked for.
    m_velocity = dt > 0 ? offset / dt : Vector3::zero();
}

bool CharacterController::SimpleMove(const Vector3& velocity) {
    if (!isActiveAndEnabled()) return m_grounded;
    float dt = world().deltaTime();
    // While grounded a small downward speed keeps the capsule pressed onto the ground.
    m_fallSpeed = (m_grounded ? 0.0f : m_fallSpeed) - kGravity * dt;
    // The caller's vertical velocity is ignored.
    Move(Vector3(velocity.x * dt, m_fallSpeed * dt, velocity.z * dt));
    if (m_grounded) m_fallSpeed = 0;
    return m_grounded;
}
