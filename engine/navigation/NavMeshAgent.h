#pragma once
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

class NavigationWorld;

// Walks its object over the navigation mesh to a destination, along Detour paths, steering
// around other agents (the navigation's Crowd), and stops within `stoppingDistance` of the destination.
// The object turns toward its motion at `angularSpeed`. Agents move in the navigation phase of
// the frame, after the scheduled work.
//
// Fields are read every frame, so game code may change them at any time. Moving the transform
// directly (a respawn) puts the agent where the transform is, as Warp does.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;          // units per second
    float angularSpeed = 120.0f; // degrees per second
    float acceleration = 8.0f;   // units per second squared
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    bool updatePosition = true;  // write the agent's position to the transform
    bool updateRotation = true;  // turn the transform toward the motion
    // While set, the agent brakes and stands, keeping its destination; cleared, it walks on.
    bool isStopped = false;

    // Sets the destination; a point off the mesh is replaced by the nearest point on it.
    // Returns false when there is no such point (no navigation mesh).
    bool SetDestination(const Vector3& target);
    Vector3 destination() const { return m_destination; }
    // The agent's actual velocity. Setting it drives the agent at that velocity (still on the
    // mesh and avoiding others) instead of its path; setting zero stops it where it is, until the
    // next SetDestination.
    Vector3 velocity() const { return m_velocity; }
    void SetVelocity(const Vector3& v);
    // Distance left along the path (0 without a destination).
    float remainingDistance() const { return m_remaining; }
    bool hasPath() const { return m_mode == Mode::Path; }
    bool pathPending() const;
    bool isOnNavMesh() const;
    // Puts the agent at the nearest point of the mesh to `position`, dropping its path.
    bool Warp(const Vector3& position);
    void ResetPath();

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<NavMeshAgent>& t);

private:
    friend class NavigationWorld;
    enum class Mode { Idle, Path, Velocity };

    NavigationWorld* m_nav = nullptr;
    int m_crowdIndex = -1;
    Mode m_mode = Mode::Idle;
    Vector3 m_destination;
    unsigned int m_destinationRef = 0;  // its polygon, found by SetDestination
    Vector3 m_target;                   // the point SetDestination was last given
    bool m_requestPending = false;  // the destination waits to be handed to the crowd
    bool m_velocityPending = false;
    Vector3 m_requestedVelocity;
    Vector3 m_velocity;
    float m_remaining = 0;
    bool m_arrived = false;         // stopped at m_destination by the stopping distance
    bool m_wasStopped = false;
    float m_applied[4] = {-1, -1, -1, -1};  // speed, acceleration, radius, height in the crowd
    Vector3 m_lastPosition;  // where the agent last put the transform
    // The direction it last turned toward, the rotation it left, and whether that faced it.
    Vector3 m_facing;
    Quaternion m_facedRotation;
    bool m_faced = false;
    bool m_placed = false;
};
