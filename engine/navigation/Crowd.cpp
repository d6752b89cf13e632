/*
 * Moves a group of agents over one navigation mesh in phases. Update first picks the walkers, then
 * steers each: neighbours are gathered, a desired velocity comes from the goal, separation and
 * local avoidance bend it, and acceleration limits the change. The result is a wanted position in
 * m_want, which the collision passes then shift; the corridors move only at the end. Positions
 * therefore stay put through steering and collision, while velocities are overwritten walker by
 * walker. An id is an index into m_agents and into the per-id arrays, and freed ids are reused.
 */
#include "engine/navigation/Crowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Neighbours are looked for this many radii around an agent.
constexpr float kCrowdNeighbourRange = 12.0f;
// Near the end of its path an agent slows down over this many radii.
constexpr float kCrowdSlowDownRadii = 2.0f;
// Separation: neighbours closer than their radii plus this share of the agent's radius push
// its desired velocity away, by up to this share of its speed.
constexpr float kCrowdSeparationReach = 1.0f;
constexpr float kCrowdSeparationWeight = 0.5f;
// Overlaps left after steering are pushed apart in this many passes.
constexpr int kCrowdCollisionPasses = 3;

float CrowdSq(float x) { return x * x; }
}  // namespace

// The query is held by reference and the flat table by pointer, so both must outlive the crowd.
Crowd::Crowd(const dtNavMeshQuery& query, const FlatPolygons* flat) : m_query(query), m_flat(flat) {}

int Crowd::Add(dtPolyRef ref, const float* pos) {
    int id;
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
        m_agents[static_cast<size_t>(id)] = Agent();
    } else {
        id = static_cast<int>(m_agents.size());
        // Growing the vector may move every agent, so a reference obtained from agent() must not
        // be kept across Add.
        m_agents.emplace_back();
    }
    Agent& a = agent(id);
    a.active = true;
    a.corridor.Reset(ref, pos);
    m_active.push_back(id);
    return id;
}

void Crowd::Remove(int id) {
    // Unknown and already removed ids are ignored; freeing one twice would hand the same slot to
    // two later agents.
    if (id < 0 || static_cast<size_t>(id) >= m_agents.size() || !agent(id).active) return;
    agent(id) = Agent();
    m_free.push_back(id);
    m_active.erase(std::find(m_active.begin(), m_active.end(), id));
}

bool Crowd::RequestTarget(int id, dtPolyRef ref, const float* pos) {
    Agent& a = agent(id);
    a.goal = Agent::Goal::Target;
    a.targetFailed = !a.corridor.Plan(m_query, m_filter, ref, pos);
    // Without a goal the agent still counts as a walker while it has velocity left, so Update goes
    // on handling it until it is at rest.
    if (a.targetFailed) a.goal = Agent::Goal::None;
    return !a.targetFailed;
}

void Crowd::RequestVelocity(int id, const float* v) {
    Agent& a = agent(id);
    a.goal = Agent::Goal::Velocity;
    a.targetFailed = false;
    // Resetting the corridor to its own first polygon and position drops the planned path but
    // leaves the agent where it is.
    a.corridor.Reset(a.corridor.first(), a.corridor.position());
    a.wanted[0] = v[0];
    a.wanted[1] = 0;
    a.wanted[2] = v[2];
}

void Crowd::Halt(int id) {
    Agent& a = agent(id);
    a.goal = Agent::Goal::None;
    a.braking = false;
    a.targetFailed = false;
    a.corridor.Reset(a.corridor.first(), a.corridor.position());
    a.vel[0] = a.vel[1] = a.vel[2] = 0;
}

bool Crowd::Walks(const Agent& a) {
    // The test against exact zero works because a velocity change within the acceleration limit
    // lands on a chosen zero exactly. A braking agent thus stops being a walker once at rest,
    // though its goal remains.
    return (a.goal != Agent::Goal::None && !a.braking) || a.vel[0] != 0 || a.vel[2] != 0;
}

void Crowd::DesiredVelocity(Agent& a, float* dvel) {
    dvel[0] = dvel[1] = dvel[2] = 0;
    if (a.braking) return;
    if (a.goal == Agent::Goal::Velocity) {
        dvel[0] = a.wanted[0];
        dvel[2] = a.wanted[2];
        return;
    }
    if (a.goal != Agent::Goal::Target) return;
    const int n = a.corridor.Corners(m_query);
    if (n == 0) return;
    const float* p = a.position();
    const float* c = a.corridor.corner(0);
    const float dx = c[0] - p[0], dz = c[2] - p[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len < 1e-5f) return;
    float speed = a.maxSpeed;
    // The slowdown applies only when the last corner found is the path's end. With radius 0.5 it
    // starts 1 unit before the end; at 0.25 remaining, a maxSpeed of 3.5 gives 0.875.
    if (a.corridor.cornerIsEnd(n - 1))
        speed *= std::min(1.0f, a.corridor.Remaining() / (kCrowdSlowDownRadii * a.radius));
    dvel[0] = dx / len * speed;
    dvel[2] = dz / len * speed;
}

void Crowd::FindNeighbours(int self, Neighbour* out, int& count) const {
    const Agent& a = agent(self);
    const float* p = a.position();
    const float range = kCrowdNeighbourRange * a.radius;
    const float rangeSq = range * range;
    count = 0;
    for (int id : m_active) {
        if (id == self) continue;
        const float* q = agent(id).position();
        const float d = CrowdSq(q[0] - p[0]) + CrowdSq(q[2] - p[2]);
        // Distance is measured in the ground plane, so height is checked apart: two agents of
        // height 2 ignore each other when more than 2 apart vertically, as on different floors.
        if (d >= rangeSq || std::fabs(q[1] - p[1]) > 0.5f * (a.height + agent(id).height)) continue;
        // Kept nearest first.
        int at = count < kMaxNeighbours ? count++ : kMaxNeighbours;
        // A full list takes a newcomer only if it is nearer than the last entry, which is then
        // overwritten as the nearer ones keep their order.
        if (at == kMaxNeighbours && d >= out[kMaxNeighbours - 1].distSq) continue;
        if (at == kMaxNeighbours) at = kMaxNeighbours - 1;
        while (at > 0 && out[at - 1].distSq > d) {
            out[at] = out[at - 1];
            --at;
        }
        out[at] = {id, d};
    }
}

void Crowd::Update(float dt) {
    m_walkers.clear();
    for (int id : m_active) {
        Agent& a = agent(id);
        // Cleared for standing agents too, and before the early return, so no flag survives from
        // an earlier update.
        a.moved = false;
        if (Walks(a)) m_walkers.push_back(id);
    }
    if (m_walkers.empty()) return;

    const size_t slots = m_agents.size();
    // m_want keeps stale values from earlier updates; an entry counts only where m_pushed is 1.
    m_want.resize(slots * 2);
    m_push.assign(slots * 2, 0.0f);
    m_pushed.assign(slots, 0);
    m_neighbours.resize(m_walkers.size() * kMaxNeighbours);
    m_neighbourCount.resize(m_walkers.size());

    // Steering, from where every agent stands at the start of the update.
    for (size_t w = 0; w < m_walkers.size(); ++w) {
        const int id = m_walkers[w];
        Agent& a = agent(id);
        Neighbour* near = &m_neighbours[w * kMaxNeighbours];
        FindNeighbours(id, near, m_neighbourCount[w]);
        const int count = m_neighbourCount[w];

        float dvel[3];
        DesiredVelocity(a, dvel);
        const float* p = a.position();
        const float desiredSpeed = std::sqrt(dvel[0] * dvel[0] + dvel[2] * dvel[2]);
        LocalAvoidance::Neighbour others[kMaxNeighbours];
        int considered = 0;
        // With almost no desired speed, separation is skipped and avoidance is given no
        // neighbours.
        if (desiredSpeed > 1e-4f) {
            float sx = 0, sz = 0;
            for (int n = 0; n < count; ++n) {
                const Agent& o = agent(near[n].id);
                const float* q = o.position();
                const float rx = q[0] - p[0], rz = q[2] - p[2];
                const float d = std::sqrt(near[n].distSq);
                // Two agents of radius 0.5 have a reach of 1.5; at distance 0.75 the weight is 0.5
                // * (1 - 0.5) = 0.25 of the desired speed.
                const float reach = a.radius + o.radius + kCrowdSeparationReach * a.radius;
                if (d < reach && d > 1e-4f) {
                    const float w8 = kCrowdSeparationWeight * (1 - d / reach);
                    sx -= rx / d * w8;
                    sz -= rz / d * w8;
                }
                others[considered++] = {rx, rz, o.vel[0], o.vel[2], o.radius, Walks(o)};
            }
            if (sx != 0 || sz != 0) {
                dvel[0] += sx * desiredSpeed;
                dvel[2] += sz * desiredSpeed;
                const float s = std::sqrt(dvel[0] * dvel[0] + dvel[2] * dvel[2]);
                // Separation may turn or slow the agent but not speed it up.
                if (s > desiredSpeed && s > 0) {
                    dvel[0] *= desiredSpeed / s;
                    dvel[2] *= desiredSpeed / s;
                }
            }
        }
        float nx, nz;
        m_avoidance.Choose(dvel[0], dvel[2], a.vel[0], a.vel[2], a.radius, a.maxSpeed, others, considered, nx, nz);

        // Toward the chosen velocity at no more than the acceleration.
        float ddx = nx - a.vel[0], ddz = nz - a.vel[2];
        const float dv = std::sqrt(ddx * ddx + ddz * ddz);
        // At acceleration 8 and dt 0.02 the velocity may change by 0.16 in one update.
        const float most = a.maxAcceleration * dt;
        if (dv > most) {
            ddx *= most / dv;
            ddz *= most / dv;
        }
        a.vel[0] += ddx;
        a.vel[2] += ddz;
        a.vel[1] = 0;
        m_want[static_cast<size_t>(id) * 2] = p[0] + a.vel[0] * dt;
        m_want[static_cast<size_t>(id) * 2 + 1] = p[2] + a.vel[2] * dt;
        m_pushed[static_cast<size_t>(id)] = 1;
    }

    // What overlap is left is pushed apart; a standing agent in the way takes half the push.
    auto wantOf = [this](int id, float& x, float& z) {
        if (m_pushed[static_cast<size_t>(id)]) {
            x = m_want[static_cast<size_t>(id) * 2];
            z = m_want[static_cast<size_t>(id) * 2 + 1];
        } else {
            x = agent(id).position()[0];
            z = agent(id).position()[2];
        }
    };
    // Pushes are summed over a whole pass and applied after it, so within a pass the order of
    // walkers does not change what each one sees. The neighbour lists from steering are reused.
    for (int pass = 0; pass < kCrowdCollisionPasses; ++pass) {
        bool any = false;
        for (size_t w = 0; w < m_walkers.size(); ++w) {
            const int id = m_walkers[w];
            const Agent& a = agent(id);
            float ax, az;
            wantOf(id, ax, az);
            for (int n = 0; n < m_neighbourCount[w]; ++n) {
                const int other = m_neighbours[w * kMaxNeighbours + static_cast<size_t>(n)].id;
                const Agent& o = agent(other);
                float bx, bz;
                wantOf(other, bx, bz);
                float dx = ax - bx, dz = az - bz;
                const float r = a.radius + o.radius;
                float d2 = dx * dx + dz * dz;
                if (d2 >= r * r) continue;
                float d = std::sqrt(d2);
                if (d < 1e-4f) {
                    // On top of each other: apart sideways to the walk, the lower id one way.
                    dx = id < other ? -a.vel[2] : a.vel[2];
                    dz = id < other ? a.vel[0] : -a.vel[0];
                    d = std::sqrt(dx * dx + dz * dz);
                    if (d < 1e-6f) dx = id < other ? 1.0f : -1.0f, dz = 0, d = 1;
                    // Treats the distance as zero, so the whole radius sum is shared out along the
                    // substitute direction, whose length is d.
                    d2 = 0;
                }
                // Half the overlap, divided by d because dx and dz are not normalised. For r = 1
                // and d = 0.8 the factor is 0.125, which moves the agent 0.1 of the 0.2 overlap.
                const float half = 0.5f * (r - std::sqrt(d2)) / d;
                m_push[static_cast<size_t>(id) * 2] += dx * half;
                m_push[static_cast<size_t>(id) * 2 + 1] += dz * half;
                // A walking neighbour takes its own half on its own turn; a standing one has no
                // turn, so its half is added here.
                if (!Walks(o)) {
                    m_push[static_cast<size_t>(other) * 2] -= dx * half;
                    m_push[static_cast<size_t>(other) * 2 + 1] -= dz * half;
                }
                any = true;
            }
        }
        if (!any) break;
        for (size_t id = 0; id < slots; ++id) {
            const float px = m_push[id * 2], pz = m_push[id * 2 + 1];
            if (px == 0 && pz == 0) continue;
            // A standing agent pushed for the first time starts from its current position; the
            // mark makes later passes and the final move use its m_want entry.
            if (!m_pushed[id]) {
                m_want[id * 2] = m_agents[id].position()[0];
                m_want[id * 2 + 1] = m_agents[id].position()[2];
                m_pushed[id] = 1;
            }
            m_want[id * 2] += px;
            m_want[id * 2 + 1] += pz;
            // Zeroed so that the next pass does not apply the same push again.
            m_push[id * 2] = m_push[id * 2 + 1] = 0;
        }
    }

    // Every move is a walk over the surface, which keeps the agent on the mesh.
    for (size_t id = 0; id < slots; ++id) {
        if (!m_pushed[id]) continue;
        Agent& a = m_agents[id];
        const float* p = a.position();
        const float want[3] = {m_want[id * 2], p[1], m_want[id * 2 + 1]};
        // An agent whose wanted position equals its current one skips the surface walk, and its
        // lost flag stays as it was.
        if (want[0] == p[0] && want[2] == p[2]) continue;
        a.moved = a.corridor.MoveTo(m_query, m_filter, want, m_flat);
        // A failed move alone does not make an agent lost; its polygon must also be invalid or
        // refused by the filter.
        a.lost = !a.moved && !m_query.isValidPolyRef(a.corridor.first(), &m_filter);
    }
}
