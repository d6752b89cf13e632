/*
 * Keeps the orders of one walking object and passes them to the NavigationWorld it registers with
 * in Awake. SetDestination and SetVelocity switch m_mode and raise a pending flag;
 * NavigationWorld::Navigate turns that flag into a crowd request, moves the transform and writes
 * back m_velocity, m_remaining and m_arrived. The orders live here rather than in the crowd, so
 * they outlast a crowd slot that is dropped and taken again. While m_nav is null, destinations and
 * warps are refused.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <cstring>

#include "engine/navigation/NavigationWorld.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(NavMeshAgent, "NavMeshAgent");

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed).Min(0).Doc("Top walking speed, in units per second");
    t.Field("angularSpeed", &NavMeshAgent::angularSpeed).Min(0)
        .Doc("How fast the agent turns toward its motion, in degrees per second");
    t.Field("acceleration", &NavMeshAgent::acceleration).Min(0)
        .Doc("How fast the agent gains or loses speed, in units per second squared");
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance).Min(0)
        .Doc("The agent stops this many units short of its destination (0: walks all the way)");
    // The same limits SetAgentShape clamps to, so a radius within this range reaches the crowd
    // unchanged.
    t.Field("radius", &NavMeshAgent::radius).Range(0.01, NavigationWorld::kMaxAgentRadius)
        .Doc("Radius the agent keeps clear around itself when passing others, in units");
    t.Field("height", &NavMeshAgent::height).Min(0.01).Doc("Height of the agent, in units");
    t.Field("updatePosition", &NavMeshAgent::updatePosition)
        .Doc("Move the object's transform with the agent (when off, the agent moves alone)");
    t.Field("updateRotation", &NavMeshAgent::updateRotation).Doc("Turn the object toward the direction it walks");
    t.State("isStopped", &NavMeshAgent::isStopped).Doc("The agent brakes and stands while keeping its destination");
    t.State("destination", &NavMeshAgent::m_destination).Doc("The point the agent is walking to, on the navigation mesh");
    t.State("velocity", &NavMeshAgent::m_velocity).Doc("The agent's actual velocity, in units per second");
    t.State("remainingDistance", &NavMeshAgent::m_remaining)
        .Doc("Distance left along the path, in units (0 without a destination)");
    t.Method("ResetPath", &NavMeshAgent::ResetPath);
}

void NavMeshAgent::Awake() {
    if (auto* nav = world().GetSystem<NavigationWorld>()) nav->Register(this);
}

void NavMeshAgent::OnDisable() {
    // A disabled agent leaves the crowd and forgets its path, like one that never walked.
    if (m_nav) m_nav->RemoveFromCrowd(this);
    m_mode = Mode::Idle;
    m_requestPending = m_velocityPending = false;
    m_velocity = Vector3::zero();
}

void NavMeshAgent::OnDestroy() {
    if (m_nav) m_nav->Unregister(this);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!m_nav) return false;
    // The very point it walks to, or stands at, already (callers often repeat it every frame).
    if ((m_mode == Mode::Path || (m_mode == Mode::Idle && m_arrived)) && m_nav->hasNavMesh() &&
        std::memcmp(&target, &m_target, sizeof target) == 0)
        return true;
    // Without a mesh the raw target is kept with polygon 0, and MoveWithoutMesh walks straight at
    // it.
    Vector3 p = target;
    unsigned int ref = 0;
    if (m_nav->hasNavMesh()) {
        // The previous destination's polygon is the hint: a target that shifts a little usually
        // stays over it, which saves a search.
        if (!m_nav->NearestFrom(target, m_destinationRef, ref, p)) return false;
        // Already standing at this very destination: nothing to do (callers often repeat it
        // every frame).
        if (m_mode == Mode::Idle && m_arrived && (p - m_destination).sqrMagnitude() < 0.05f * 0.05f) return true;
        // Walking there already: the path stands.
        if (m_mode == Mode::Path && ref == m_destinationRef && (p - m_destination).sqrMagnitude() < 1e-8f) return true;
    }
    m_destination = p;
    m_destinationRef = ref;
    m_target = target;
    m_mode = Mode::Path;
    m_arrived = false;
    m_requestPending = true;
    m_velocityPending = false;
    return true;
}

void NavMeshAgent::SetVelocity(const Vector3& v) {
    m_requestPending = false;
    m_arrived = false;
    // Speeds below 1e-6 count as zero and stop the agent instead of driving it.
    if (v.sqrMagnitude() < 1e-12f) {
        m_mode = Mode::Idle;
        m_velocityPending = false;
        if (m_nav) m_nav->Stop(this);
        m_velocity = Vector3::zero();
        return;
    }
    m_mode = Mode::Velocity;
    m_requestedVelocity = v;
    m_velocityPending = true;
    m_velocity = v;
    // Takes effect at once for an agent in the crowd. Otherwise m_velocityPending stays set and
    // Navigate applies it once the agent is placed and not stopped.
    if (m_nav && !isStopped) m_nav->ApplyVelocity(this);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!m_nav || !m_nav->hasNavMesh()) return false;
    unsigned int ref = 0;
    Vector3 p;
    if (!m_nav->Nearest(position, ref, p)) return false;
    // Leaves the crowd before the transform moves, and resets before joining again: AddToCrowd
    // queues a request for whatever m_mode says, so the old path would otherwise start anew from
    // the new place. A disabled agent only gets its position here.
    m_nav->RemoveFromCrowd(this);
    ResetPath();
    transform()->SetPosition(p);
    if (isActiveAndEnabled()) m_nav->AddToCrowd(this, p);
    return true;
}

void NavMeshAgent::ResetPath() {
    m_mode = Mode::Idle;
    m_requestPending = m_velocityPending = false;
    m_arrived = false;
    // Clearing m_arrived as well makes the next SetDestination to the same point count as a new
    // order.
    m_remaining = 0;
    if (m_nav) m_nav->Stop(this);
    m_velocity = Vector3::zero();
}
