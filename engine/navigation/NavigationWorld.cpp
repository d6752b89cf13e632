/*
 * Owns the Detour mesh, its query and the crowd, and moves every registered agent once per
 * Navigate call. BuildNavMesh gathers surfaces and obstacles into triangles, takes the baked mesh
 * from the disk cache or bakes it, then builds the query, the flat polygon table and the crowd in
 * that order. Navigate places agents in the crowd, hands over their pending orders, steps the
 * crowd and copies the results back to the transforms. While there is no crowd, agents walk in
 * straight lines instead. Point lookups go through Nearest, whose remembered answers hold only for
 * the current mesh.
 */
#include "engine/navigation/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/data/LevelLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

// Agents and the lookups here keep polygon references as plain unsigned int; a Detour built with
// 64-bit references would have them cut short, so it must not compile.
static_assert(std::is_same_v<dtPolyRef, unsigned int>, "polygon references are 32-bit");

// The variable exists for its initialiser, which registers the factory during static
// initialisation, before any world asks for its systems by order.
static const bool NavigationWorld_registered_ = [] {
    World::RegisterSystemFactory(SystemOrder::Navigation, [](World& w) { return std::make_unique<NavigationWorld>(w); });
    return true;
}();

namespace {

// Distance left at which an agent counts as arrived even with a stopping distance of 0. It is
// shared by the crowd and the meshless walk, so both end alike.
constexpr float kArriveEpsilon = 0.05f;

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

// Corner i takes its sides from its bits: bit 0 for axis 0, bit 1 for axis 1, bit 2 for axis 2.
// Corner 5 (binary 101) is thus +x, -y, +z. The face table relies on this numbering: {2, 3, 7, 6}
// are the four corners with bit 1 set, the +y side.
void AddBox(NavMeshInput& in, const Vector3& c, const Vector3 axis[3], const Vector3& half) {
    int v[8];
    for (int i = 0; i < 8; ++i) {
        Vector3 p = c + axis[0] * ((i & 1) ? half.x : -half.x) + axis[1] * ((i & 2) ? half.y : -half.y) +
                    axis[2] * ((i & 4) ? half.z : -half.z);
        v[i] = in.AddVertex(p.x, p.y, p.z);
    }
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (auto& f : faces) {
        in.AddTriangle(v[f[0]], v[f[1]], v[f[2]], false);
        in.AddTriangle(v[f[0]], v[f[2]], v[f[3]], false);
    }
}

// An upright eight-sided prism that covers a vertical cylinder.
void AddPrism(NavMeshInput& in, float cx, float cz, float r, float y0, float y1) {
    const int n = 8;
    // Pushes the corners out so that the flat sides, not the corners, touch the circle. For r = 1
    // the corners lie at 1 / cos(22.5 degrees), about 1.082; with corners at r the sides would cut
    // into the cylinder.
    float R = r / std::cos(3.14159265f / n);
    int bottom[n], top[n];
    for (int i = 0; i < n; ++i) {
        float a = 2 * 3.14159265f * static_cast<float>(i) / n;
        bottom[i] = in.AddVertex(cx + R * std::cos(a), y0, cz + R * std::sin(a));
        top[i] = in.AddVertex(cx + R * std::cos(a), y1, cz + R * std::sin(a));
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        in.AddTriangle(bottom[i], bottom[j], top[j], false);
        in.AddTriangle(bottom[i], top[j], top[i], false);
    }
    // Closes both ends with fans from corner 0, six triangles each. The two fans run in opposite
    // order so that they face opposite ways.
    for (int i = 1; i + 1 < n; ++i) {
        in.AddTriangle(top[0], top[i + 1], top[i], false);
        in.AddTriangle(bottom[0], bottom[i], bottom[i + 1], false);
    }
}

void AddObstacle(NavMeshInput& in, const WorldShape& s) {
    if (s.kind == WorldShape::Kind::Box) {
        AddBox(in, s.a, s.axis, s.half);
        return;
    }
    Vector3 d = s.b - s.a;
    float len = d.magnitude();
    // A sphere has both ends at one point, so its length is tested first and the division never
    // sees zero. The other test accepts axes within about 18 degrees of vertical (cosine 0.95).
    // Ends at heights 0.5 and 1.5 with radius 0.5 give a prism from 0 to 2.
    if (len < 1e-4f || std::fabs(d.y) / len > 0.95f) {
        AddPrism(in, 0.5f * (s.a.x + s.b.x), 0.5f * (s.a.z + s.b.z), s.radius, std::min(s.a.y, s.b.y) - s.radius,
                 std::max(s.a.y, s.b.y) + s.radius);
        return;
    }
    // A leaning or lying capsule becomes its axis-aligned bounds, which block more ground than the
    // capsule itself covers.
    Aabb b = s.Bounds();
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    AddBox(in, b.center(), axes, b.size() * 0.5f);
}

}  // namespace

NavigationWorld::NavigationWorld(World& world) : m_world(world), m_cacheDir(DefaultCacheDirectory()) {}

NavigationWorld::~NavigationWorld() {
    // Agents may outlive this system. With m_nav cleared, their OnDisable and OnDestroy do not
    // call back into it.
    for (NavMeshAgent* a : m_agents)
        if (a) {
            a->m_nav = nullptr;
            a->m_crowdIndex = -1;
        }
    FreeMesh();
}

std::filesystem::path NavigationWorld::DefaultCacheDirectory() {
    // The first variable that is set and not empty wins. With XDG_CACHE_HOME as /var/cache the
    // result is /var/cache/stonewood/navmesh; with none of the three it is an empty path.
    if (const char* d = std::getenv("STONEWOOD_CACHE_DIR"); d && *d) return std::filesystem::path(d) / "navmesh";
    if (const char* d = std::getenv("XDG_CACHE_HOME"); d && *d) return std::filesystem::path(d) / "stonewood" / "navmesh";
    if (const char* d = std::getenv("HOME"); d && *d) return std::filesystem::path(d) / ".cache" / "stonewood" / "navmesh";
    return {};
}

void NavigationWorld::ForgetNearest() const {
    for (auto& a : m_nearest) a.used = false;
}

void NavigationWorld::FreeMesh() {
    // Remembered answers name polygons of the mesh about to go, so they must not survive it.
    ForgetNearest();
    // The crowd was built on the query and the flat table, so it goes before either of them; the
    // mesh goes last because the query reads it.
    m_crowd.reset();
    m_flat.reset();
    if (m_query) dtFreeNavMeshQuery(m_query);
    if (m_mesh) dtFreeNavMesh(m_mesh);
    m_query = nullptr;
    m_mesh = nullptr;
    for (NavMeshAgent* a : m_agents)
        if (a) {
            a->m_crowdIndex = -1;
            a->m_destinationRef = 0;  // a polygon of the mesh that went
        }
}

// ---------------------------------------------------------------- agents

void NavigationWorld::Register(NavMeshAgent* a) {
    // An agent already registered is left alone, so the list holds it once and Navigate does not
    // move it twice in a frame.
    if (a->m_nav) return;
    a->m_nav = this;
    m_agents.push_back(a);
}

void NavigationWorld::Unregister(NavMeshAgent* a) {
    // Comes before m_agents forgets the agent, since its crowd slot is reached only through its
    // m_crowdIndex.
    RemoveFromCrowd(a);
    a->m_nav = nullptr;
    auto it = std::find(m_agents.begin(), m_agents.end(), a);
    if (it != m_agents.end()) m_agents.erase(it);
}

void NavigationWorld::RemoveFromCrowd(NavMeshAgent* a) {
    if (m_crowd && a->m_crowdIndex >= 0) m_crowd->Remove(a->m_crowdIndex);
    // Marks the agent as unplaced even when there was no crowd. Navigate takes -1 as the sign to
    // add it again at its transform's position; m_mode and the destination are kept for that.
    a->m_crowdIndex = -1;
    a->m_placed = false;
}

void NavigationWorld::ResetCrowd() {
    // The new crowd starts empty, so indices from the old one mean nothing and are cleared below.
    // Needs m_query and m_flat to be built already.
    m_crowd = std::make_unique<Crowd>(*m_query, m_flat.get());
    for (NavMeshAgent* a : m_agents)
        if (a) {
            a->m_crowdIndex = -1;
            a->m_placed = false;
        }
}

// Answers from a small direct-mapped memory when the same query was asked before. Each hash slot
// holds one answer, and a new query landing there replaces it. Failures are remembered too, so an
// agent that cannot be placed does not search the whole mesh again every frame.
bool NavigationWorld::Nearest(const Vector3& p, unsigned int& ref, Vector3& out, float maxDistance) const {
    ref = 0;
    if (!m_query) return false;
    const float query[4] = {p.x, p.y, p.z, maxDistance};
    uint32_t bits[4];
    std::memcpy(bits, query, sizeof bits);
    uint32_t h = bits[0] * 0x9E3779B1u ^ bits[1] * 0x85EBCA77u ^ bits[2] * 0xC2B2AE3Du ^ bits[3];
    NearestAnswer& memo = m_nearest[(h ^ (h >> 15)) % kNearestMemory];
    // Compares the bits rather than the values, so a hit is exactly the same question: 0 and -0
    // count as different, and a NaN can still match itself.
    if (memo.used && std::memcmp(memo.query, query, sizeof query) == 0) {
        ref = memo.ref;
        // A search that failed before finding a point left the caller's `out` alone, so the
        // remembered answer must do the same.
        if (memo.wrote) out = memo.point;
        return memo.found;
    }
    // The slot is invalid until all its parts are replaced.
    memo.used = false;
    bool wrote = false;
    bool found = NearestOnMesh(p, ref, out, maxDistance, wrote);
    std::memcpy(memo.query, query, sizeof query);
    memo.ref = ref;
    memo.found = found;
    memo.wrote = wrote;
    if (wrote) memo.point = out;
    memo.used = true;
    return found;
}

bool NavigationWorld::NearestFrom(const Vector3& p, unsigned int hint, unsigned int& ref, Vector3& out) const {
    // Over a level polygon, its point below (or above) is the nearest of the mesh: the mesh is
    // one layer, no other polygon lies over or under it.
    float y = 0;
    // The shortcut needs a known height on the hinted polygon, a point less than 2 units above or
    // below it, and x and z inside its outline. If one of these fails, the full lookup decides.
    if (hint && m_flat && std::isfinite(p.y) && m_flat->Height(hint, y) && std::fabs(p.y - y) < 2.0f &&
        m_flat->Over(hint, p.x, p.z)) {
        ref = hint;
        out = Vector3(p.x, y, p.z);
        return true;
    }
    return Nearest(p, ref, out);
}

namespace {
// Keeps the polygon nearest to `pos` among those the search box touches.
class FarNearestQuery : public dtPolyQuery {
public:
    // Detour calls process with batches of polygons, so best and bestDist carry over from one
    // batch to the next; best == 0 means nothing found yet.
    FarNearestQuery(const dtNavMeshQuery& q, const float* pos) : m_q(q), m_pos(pos) {}
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float c[3];
            bool over = false;
            if (dtStatusFailed(m_q.closestPointOnPoly(refs[i], m_pos, c, &over))) continue;
            double d = 0;
            // Summed in doubles: for a point far away the squares are large, and in floats the
            // small differences between neighbouring polygons would round away.
            for (int k = 0; k < 3; ++k) d += (double(m_pos[k]) - c[k]) * (double(m_pos[k]) - c[k]);
            if (!best || d < bestDist) {
                best = refs[i];
                bestDist = d;
                std::memcpy(point, c, sizeof point);
            }
        }
    }
    dtPolyRef best = 0;
    double bestDist = 0;
    float point[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& m_q;
    const float* m_pos;
};
}  // namespace

// Searches around a point far outside the mesh. With pos at 1000, a reach of 1200 and a mesh from
// -50 to 50, the span on that axis is cut from -200..2200 to -51..51, giving centre 0 and half
// size 51 instead of a huge box with coarse float edges.
unsigned int NavigationWorld::FarNearest(const float* pos, float reach, const dtQueryFilter& filter,
                                         float* nearest) const {
    float center[3], half[3];
    for (int k = 0; k < 3; ++k) {
        // The box around the point, cut to the mesh bounds (a little wider, for rounding).
        double lo = std::max(double(pos[k]) - reach, double(m_meshLo[k]) - 1.0);
        double hi = std::min(double(pos[k]) + reach, double(m_meshHi[k]) + 1.0);
        // The box misses the mesh on this axis, so nothing can be in reach.
        if (!(lo <= hi)) return 0;
        center[k] = static_cast<float>((lo + hi) / 2);
        half[k] = static_cast<float>((hi - lo) / 2);
    }
    FarNearestQuery q(*m_query, pos);
    if (dtStatusFailed(m_query->queryPolygons(center, half, &filter, &q)) || !q.best) return 0;
    std::memcpy(nearest, q.point, sizeof q.point);
    return q.best;
}

bool NavigationWorld::NearestOnMesh(const Vector3& p, unsigned int& ref, Vector3& out, float maxDistance,
                                    bool& wrote) const {
    // Infinite or NaN coordinates would make the reach and the box meaningless, so they end here
    // with `out` untouched.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;  // nowhere to search from
    dtQueryFilter filter;
    const float pos[3] = {p.x, p.y, p.z};
    float nearest[3];
    // A small box first (the usual case: on or just above the mesh), then as far as allowed.
    float reach = maxDistance < 0 ? m_meshExtent + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) : maxDistance;
    // Half sizes of the first box, never larger than the reach. A reach of 3 gives (2, 3, 2); a
    // reach of 1.5 gives 1.5 on every side.
    const float small[3] = {std::min(2.0f, reach), std::min(4.0f, reach), std::min(2.0f, reach)};
    if (dtStatusFailed(m_query->findNearestPoly(pos, small, &filter, &ref, nearest)) || !ref) {
        ref = 0;
        const float wide[3] = {reach, reach, reach};
        // With a reach of 2 or less the first box already spanned the full reach on every axis, so
        // a second search would find nothing new.
        if (reach <= small[0]) ref = 0;
        else if (reach > kFarReach * std::max(m_meshExtent, 1.0f)) ref = FarNearest(pos, reach, filter, nearest);
        else if (dtStatusFailed(m_query->findNearestPoly(pos, wide, &filter, &ref, nearest))) ref = 0;
    }
    if (!ref) return false;
    out = V(nearest);
    wrote = true;  // even when too far, as callers have always seen
    // The search used a box, whose corners lie further out than maxDistance. With a limit of 2, a
    // point off by (1.5, 0, 1.5) is inside the box but about 2.12 away, and is refused here.
    if (maxDistance >= 0 && (out - p).magnitude() > maxDistance) {
        ref = 0;
        return false;
    }
    return true;
}

// The crowd's view of an agent's size and pace, kept within what the crowd can hold.
void NavigationWorld::SetAgentShape(Crowd::Agent& params, const NavMeshAgent& a) {
    // Only the crowd's copy is limited; the agent's own fields keep what game code wrote.
    params.radius = std::clamp(a.radius, 0.01f, kMaxAgentRadius);
    params.height = std::max(a.height, 0.01f);
    params.maxAcceleration = std::max(a.acceleration, 0.0f);
    params.maxSpeed = std::max(a.speed, 0.0f);
}

// What the crowd was last given, so that only a change is passed on.
void NavigationWorld::RememberApplied(NavMeshAgent& a) {
    // Stores the raw fields, not the clamped ones, because ApplyParams compares against the raw
    // fields. A clamped copy would make an out-of-range radius look changed every frame.
    a.m_applied[0] = a.speed;
    a.m_applied[1] = a.acceleration;
    a.m_applied[2] = a.radius;
    a.m_applied[3] = a.height;
}

bool NavigationWorld::AddToCrowd(NavMeshAgent* a, const Vector3& position) {
    if (!m_crowd) return false;
    unsigned int ref = 0;
    Vector3 p;
    // On failure the agent stays at index -1, and Navigate tries again next frame.
    if (!Nearest(position, ref, p)) return false;
    const float pos[3] = {p.x, p.y, p.z};
    int idx = m_crowd->Add(ref, pos);
    a->m_crowdIndex = idx;
    SetAgentShape(m_crowd->agent(idx), *a);
    RememberApplied(*a);
    if (a->updatePosition) a->transform()->SetPosition(p);
    // Read back from the transform instead of copied from p: with updatePosition off the two
    // differ, and Navigate later compares this value with the transform to notice outside moves.
    a->m_lastPosition = a->transform()->position();
    a->m_placed = true;
    // A stopped agent that is placed again must get its braking flag set in the new slot, which
    // Navigate does only while this is false.
    a->m_wasStopped = false;
    // Whatever it was doing goes on from here.
    if (a->m_mode == NavMeshAgent::Mode::Path) a->m_requestPending = true;
    // The new slot knows nothing of earlier requests, so the order kept in m_mode is queued again.
    if (a->m_mode == NavMeshAgent::Mode::Velocity) a->m_velocityPending = true;
    return true;
}

void NavigationWorld::ApplyParams(NavMeshAgent* a) {
    // An exact comparison is enough, as both sides are the same unprocessed fields. The initial -1
    // values are replaced when the agent joins the crowd.
    if (a->m_applied[0] == a->speed && a->m_applied[1] == a->acceleration && a->m_applied[2] == a->radius &&
        a->m_applied[3] == a->height)
        return;
    SetAgentShape(m_crowd->agent(a->m_crowdIndex), *a);
    RememberApplied(*a);
}

void NavigationWorld::Stop(NavMeshAgent* a) {
    if (!m_crowd || a->m_crowdIndex < 0) return;
    m_crowd->Halt(a->m_crowdIndex);
}

void NavigationWorld::ApplyVelocity(NavMeshAgent* a) {
    if (!m_crowd || a->m_crowdIndex < 0) return;
    // The vertical part is dropped: driven agents move along the mesh, which decides their height.
    const float v[3] = {a->m_requestedVelocity.x, 0, a->m_requestedVelocity.z};
    m_crowd->RequestVelocity(a->m_crowdIndex, v);
    Crowd::Agent& ag = m_crowd->agent(a->m_crowdIndex);
    ag.braking = false;
    ag.vel[0] = v[0];  // at that velocity at once
    ag.vel[2] = v[2];
    a->m_velocityPending = false;
}

void NavigationWorld::RequestPath(NavMeshAgent* a) {
    a->m_requestPending = false;
    // SetDestination found the destination's polygon; only a path handed over again (the agent
    // came back into the crowd) looks for it anew.
    unsigned int ref = a->m_destinationRef;
    Vector3 p = a->m_destination;
    // The reference is 0 when the destination was set without a mesh or FreeMesh has cleared it
    // since; only then is a search needed. With no polygon to walk to, the order is dropped.
    if (!ref && !Nearest(a->m_destination, ref, p)) {
        a->m_mode = NavMeshAgent::Mode::Idle;
        return;
    }
    a->m_destination = p;
    a->m_destinationRef = ref;
    Crowd::Agent& ag = m_crowd->agent(a->m_crowdIndex);
    // A stop may have left the brake on, which would hold the agent against its new target.
    ag.braking = false;
    const float pos[3] = {p.x, p.y, p.z};
    if (!m_crowd->RequestTarget(a->m_crowdIndex, ref, pos)) {
        a->m_mode = NavMeshAgent::Mode::Idle;
        a->m_remaining = 0;
    }
}

void NavigationWorld::Turn(NavMeshAgent* a, const Vector3& velocity, float dt) {
    if (!a->updateRotation) return;
    Vector3 flat(velocity.x, 0, velocity.z);
    const float len = flat.magnitude();
    // Below 0.01 units per second the direction is mostly noise, and dividing by a length near
    // zero would blow it up, so the object keeps its rotation.
    if (len < 1e-2f) return;
    flat /= len;
    Transform* t = a->transform();
    // Facing this way already (turned here, and nobody turned it since): nothing to do.
    const Quaternion now = t->rotation();
    if (a->m_faced && Vector3::Dot(flat, a->m_facing) > 1 - 1e-7f &&
        std::memcmp(&now, &a->m_facedRotation, sizeof now) == 0)
        return;
    const Quaternion want = Quaternion::LookRotation(flat);
    // Turns by at most angularSpeed * dt degrees: at 120 degrees per second and dt = 0.02 that is
    // 2.4 degrees, so a quarter turn takes 38 frames.
    t->SetRotation(Quaternion::RotateTowards(now, want, a->angularSpeed * dt));
    a->m_facedRotation = t->rotation();
    a->m_facing = flat;
    // Stays false while the turn is still under way, so the shortcut above cannot freeze the
    // object halfway.
    a->m_faced = a->m_facedRotation == want;
}

void NavigationWorld::AfterCrowdUpdate(NavMeshAgent* a, float dt) {
    const Crowd::Agent& ag = m_crowd->agent(a->m_crowdIndex);
    a->m_velocity = V(ag.vel);
    if (ag.moved) {
        if (a->updatePosition) a->transform()->SetPosition(V(ag.position()));
        // Taken after the agent's own move, so that Navigate does not mistake that move for one
        // made by game code.
        a->m_lastPosition = a->transform()->position();
    }
    if (ag.vel[0] != 0 || ag.vel[2] != 0) Turn(a, a->m_velocity, dt);

    // A stopped agent keeps its path mode, so braking close to the destination is not taken for
    // arrival.
    if (a->m_mode != NavMeshAgent::Mode::Path || a->isStopped) return;
    // The crowd no longer holds a target for this agent, so the path is over without an arrival;
    // m_arrived stays false and the same destination can be set again.
    if (ag.goal != Crowd::Agent::Goal::Target) {
        a->m_mode = NavMeshAgent::Mode::Idle;
        a->m_remaining = 0;
        return;
    }
    const float rem = ag.corridor.Remaining();
    a->m_remaining = rem;
    // With stoppingDistance 0 the agent arrives at 0.05 units left; with 1.5 it arrives at 1.5.
    // m_destination is kept, and together with m_arrived it lets SetDestination ignore a repeat of
    // the same order.
    if (rem <= std::max(a->stoppingDistance, kArriveEpsilon)) {
        Stop(a);
        a->m_mode = NavMeshAgent::Mode::Idle;
        a->m_arrived = true;
        a->m_velocity = Vector3::zero();
    }
}

// Fallback for scenes without a mesh: a straight line to the destination at full speed, with no
// acceleration and no avoidance.
void NavigationWorld::MoveWithoutMesh(NavMeshAgent* a, float dt) {
    Transform* t = a->transform();
    Vector3 pos = t->position();
    Vector3 v;
    if (!a->isStopped) {
        if (a->m_mode == NavMeshAgent::Mode::Velocity) {
            v = a->m_requestedVelocity;
        } else if (a->m_mode == NavMeshAgent::Mode::Path) {
            Vector3 to = a->m_destination - pos;
            float dist = to.magnitude();
            a->m_remaining = dist;
            if (dist <= std::max(a->stoppingDistance, kArriveEpsilon)) {
                a->m_mode = NavMeshAgent::Mode::Idle;
                a->m_arrived = true;
            } else {
                // The step is cut to the distance left so that the agent does not overshoot. At
                // speed 3.5 and dt 0.02 a full step is 0.07; with 0.06 left it moves 0.06, reports
                // 3 units per second and lands on the point. Navigate guarantees dt > 0 for the
                // division.
                float step = std::min(a->speed * dt, dist);
                v = to / dist * (step / dt);
                a->m_remaining = dist - step;
            }
        }
    }
    a->m_velocity = v;
    if (a->updatePosition) t->SetPosition(pos + v * dt);
    Turn(a, v, dt);
}

void NavigationWorld::Navigate(float dt) {
    // Written this way round so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    if (m_needsBuild) {
        bool any = false;
        for (NavMeshAgent* a : m_agents) any |= a != nullptr;
        // Built only once there is an agent to use it. BuildNavMesh clears m_needsBuild even on
        // failure, so a scene that cannot be baked is not baked again every frame.
        if (any) BuildNavMesh();
    }
    // Agents register and unregister only through their own lifecycle, which does not run in
    // this phase; the list is stable while it is walked.
    if (!m_crowd) {
        for (NavMeshAgent* a : m_agents)
            if (a && a->isActiveAndEnabled()) MoveWithoutMesh(a, dt);
        return;
    }
    for (NavMeshAgent* a : m_agents) {
        if (!a || !a->isActiveAndEnabled()) continue;
        Vector3 pos = a->transform()->position();
        // Moves beyond 0.0001 units count as made by someone else. With updatePosition off the
        // transform is not the agent's own, so it is not compared.
        if (a->m_crowdIndex >= 0 && a->updatePosition && (pos - a->m_lastPosition).sqrMagnitude() > 1e-8f) {
            RemoveFromCrowd(a);  // moved by someone else: start again from there
        }
        if (a->m_crowdIndex < 0 && !AddToCrowd(a, pos)) continue;
        ApplyParams(a);
        if (a->isStopped) {
            // Only the first stopped frame sets the brake. Orders given meanwhile stay pending,
            // since the loop skips handing them over.
            if (!a->m_wasStopped) {
                m_crowd->agent(a->m_crowdIndex).braking = true;  // brakes at its acceleration
                a->m_wasStopped = true;
            }
            continue;
        }
        // On release the current order is queued again and handed over just below in the same
        // frame; an agent with no order is halted instead of drifting on.
        if (a->m_wasStopped) {
            a->m_wasStopped = false;
            m_crowd->agent(a->m_crowdIndex).braking = false;
            if (a->m_mode == NavMeshAgent::Mode::Path) a->m_requestPending = true;
            else if (a->m_mode == NavMeshAgent::Mode::Velocity) a->m_velocityPending = true;
            else Stop(a);
        }
        if (a->m_requestPending && a->m_mode == NavMeshAgent::Mode::Path) RequestPath(a);
        if (a->m_velocityPending && a->m_mode == NavMeshAgent::Mode::Velocity) ApplyVelocity(a);
    }
    // Runs once, after all agents have been placed and given their orders, so that they steer
    // around each other's state of the same frame.
    m_crowd->Update(dt);
    for (NavMeshAgent* a : m_agents)
        if (a && a->m_crowdIndex >= 0 && a->isActiveAndEnabled()) {
            // Off the mesh's polygons: into the crowd again next frame, at the nearest point of
            // the mesh, with its path planned anew from there.
            if (m_crowd->agent(a->m_crowdIndex).lost) RemoveFromCrowd(a);
            else AfterCrowdUpdate(a, dt);
        }
}

// ---------------------------------------------------------------- agent queries

bool NavMeshAgent::pathPending() const {
    // Stays true while the agent is stopped, as Navigate hands requests over only to agents that
    // are not.
    if (m_requestPending) return true;
    return false;  // the crowd plans a path as soon as it is handed over
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!m_nav || !m_nav->m_crowd || m_crowdIndex < 0) return false;
    return !m_nav->m_crowd->agent(m_crowdIndex).corridor.empty();
}

// ---------------------------------------------------------------- the mesh

void NavigationWorld::SceneLoaded() { BuildNavMesh(); }

// Turns the active surfaces and obstacles of a world into the bake's triangles. It is static and
// takes the world as a parameter so that BakeProblem can run it on a staged level and hash the
// same kind of input as a real build.
NavMeshInput NavigationWorld::InputOf(const World& world, bool staged) {
    auto live = [staged](const Component* c) {
        return staged ? c->enabled() && c->gameObject()->activeInHierarchy() : c->isActiveAndEnabled();
    };
    NavMeshInput in;
    auto surfaces = world.FindObjectsOfType<NavMeshSurface>();
    bool first = true;
    for (NavMeshSurface* s : surfaces) {
        if (!live(s)) continue;
        // Only the first live surface sets the agent and voxel settings; later ones add ground
        // alone.
        if (first) in.settings = s->settings();
        first = false;
        const Transform* t = s->transform();
        float hx = 0.5f * s->size.x, hz = 0.5f * s->size.z;
        int v[4];
        const float corner[4][2] = {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}};
        for (int i = 0; i < 4; ++i) {
            Vector3 p = t->TransformPoint(s->center + Vector3(corner[i][0], 0, corner[i][1]));
            v[i] = in.AddVertex(p.x, p.y, p.z);
        }
        // Both triangles run in the order that makes their normals point up on an unturned
        // surface; Recast judges slope by that normal.
        in.AddTriangle(v[0], v[2], v[1], true);
        in.AddTriangle(v[0], v[3], v[2], true);
    }
    // Without ground there is nothing to cut, so obstacles are not gathered and the input stays
    // empty, which callers take as no surface.
    if (in.empty()) return in;
    for (NavMeshObstacle* o : world.FindObjectsOfType<NavMeshObstacle>()) {
        if (!live(o)) continue;
        std::vector<Collider*> colliders = o->includeChildren ? o->gameObject()->GetComponentsInChildren<Collider>()
                                                              : o->gameObject()->GetComponents<Collider>();
        for (Collider* c : colliders)
            if (live(c) && !c->isTrigger()) AddObstacle(in, c->ComputeWorldShape());
    }
    return in;
}

std::string NavigationWorld::BakeProblem(const World& staged) {
    NavMeshInput input = InputOf(staged, true);
    // A level with no surface at all needs no mesh and has no problem. One whose surfaces are all
    // switched off is reported.
    if (input.empty())
        return staged.FindObjectOfType<NavMeshSurface>(true) ? "navigation mesh: no NavMeshSurface is active and enabled" : "";
    // A mesh in the cache was baked from exactly this input.
    if (NavMeshBake::Load(DefaultCacheDirectory(), NavMeshBake::Key(input)).bytes) return "";
    std::string error;
    // A trial bake: only its success matters, and the data is freed at once.
    if (!NavMeshBake::Build(input, error).bytes) return "navigation mesh: " + error;
    return "";
}

namespace {
// validate gives the verdict on a level's navigation mesh that sim gives.
const bool kBakeCheckAdded = LevelLoader::AddSceneCheck(NavigationWorld::BakeProblem);
}  // namespace

bool NavigationWorld::BuildNavMesh() {
    m_needsBuild = false;
    m_fromCache = false;
    m_error.clear();
    // The old mesh goes first, so every failure below leaves no mesh and no crowd, and Navigate
    // falls back to straight lines.
    FreeMesh();
    NavMeshInput input = CollectInput();
    if (input.empty()) {
        m_error = "no NavMeshSurface in the scene";
        return false;
    }
    const uint64_t key = NavMeshBake::Key(input);
    NavMeshData data = NavMeshBake::Load(m_cacheDir, key);
    bool cached = data.bytes != nullptr;
    auto install = [this](NavMeshData& d) {
        dtNavMesh* mesh = dtAllocNavMesh();
        // Read before Release, which sets the size to 0.
        int size = d.size;
        unsigned char* bytes = d.Release();
        if (!mesh || dtStatusFailed(mesh->init(bytes, size, DT_TILE_FREE_DATA))) {
            dtFree(bytes);  // not taken over on failure
            if (mesh) dtFreeNavMesh(mesh);
            return false;
        }
        m_mesh = mesh;
        return true;
    };
    // A cached file that loads but that Detour refuses is treated like a missing one, and the mesh
    // is baked again.
    if (cached && !install(data)) cached = false;
    if (!cached) {
        std::string error;
        data = NavMeshBake::Build(input, error);
        if (!data.bytes) {
            m_error = error;
            Diag::Error("navigation mesh: " + error);
            return false;
        }
        // A cache that cannot be written only costs the next load a bake.
        NavMeshBake::Save(m_cacheDir, key, data);
        // Takes the bytes out of `data`, so the save has to come before it.
        if (!install(data)) {
            m_error = "Detour rejected the baked mesh";
            Diag::Error("navigation mesh: " + m_error);
            return false;
        }
    }
    m_fromCache = cached;
    m_query = dtAllocNavMeshQuery();
    // Up to 2048 search nodes per path query.
    if (!m_query || dtStatusFailed(m_query->init(m_mesh, 2048))) {
        m_error = "out of memory for the path search";
        // A mesh without a working query is of no use to the lookups, so both are dropped.
        FreeMesh();
        return false;
    }
    // The cast picks Detour's public const getTile; the overload for a non-const mesh is private.
    // A mesh initialised from one block of data has a single tile, number 0.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(m_mesh)->getTile(0);
    if (tile && tile->header) {
        const float* lo = tile->header->bmin;
        const float* hi = tile->header->bmax;
        // The longest side of the bounds. NearestOnMesh sizes its unlimited searches by it and
        // uses it to decide when a reach is far.
        m_meshExtent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
        std::memcpy(m_meshLo, lo, sizeof m_meshLo);
        std::memcpy(m_meshHi, hi, sizeof m_meshHi);
    }
    // Comes before ResetCrowd, which hands the crowd a pointer to this table.
    m_flat = std::make_unique<FlatPolygons>(*m_mesh);
    ResetCrowd();
    return true;
}

int NavigationWorld::polygonCount() const {
    if (!m_mesh) return 0;
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(m_mesh)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

std::vector<std::vector<Vector3>> NavigationWorld::Polygons() const {
    std::vector<std::vector<Vector3>> out;
    if (!m_mesh) return out;
    const dtNavMesh* mesh = m_mesh;
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            // Off-mesh connections are links between two points, not areas, so they have no
            // outline to return.
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            std::vector<Vector3> corners;
            corners.reserve(poly.vertCount);
            // Vertices lie flat in the array as x, y, z, so vertex 4 starts at float 12.
            for (int j = 0; j < poly.vertCount; ++j) corners.push_back(V(&tile->verts[poly.verts[j] * 3]));
            out.push_back(std::move(corners));
        }
    }
    return out;
}

// `onMesh` may be written even when the result is false: the nearest point was found but lies
// beyond maxDistance.
bool NavigationWorld::SamplePosition(const Vector3& p, Vector3& onMesh, float maxDistance) const {
    unsigned int ref = 0;
    return Nearest(p, ref, onMesh, maxDistance);
}

// Plans a corner list for any two points, apart from the agents. Both ends are first moved to
// their nearest points on the mesh; `corners` is empty if that fails.
bool NavigationWorld::FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const {
    corners.clear();
    unsigned int startRef = 0, endRef = 0;
    Vector3 s, e;
    if (!Nearest(from, startRef, s) || !Nearest(to, endRef, e)) return false;
    dtQueryFilter filter;
    const float sp[3] = {s.x, s.y, s.z}, ep[3] = {e.x, e.y, e.z};
    dtPolyRef polys[256];
    int npolys = 0;
    if (dtStatusFailed(m_query->findPath(startRef, endRef, sp, ep, &filter, polys, &npolys, 256)) || npolys == 0)
        return false;
    float endPos[3] = {ep[0], ep[1], ep[2]};
    // When the end cannot be reached, Detour returns the polygons leading closest to it. The end
    // point is then pulled onto the last of these, so the result is a partial path and still
    // counts as found.
    if (polys[npolys - 1] != endRef) m_query->closestPointOnPoly(polys[npolys - 1], ep, endPos, nullptr);
    float straight[256 * 3];
    int n = 0;
    // Pulls the polygon chain tight into corner points, start and end included, at most 256 of
    // them.
    if (dtStatusFailed(m_query->findStraightPath(sp, endPos, polys, npolys, straight, nullptr, nullptr, &n, 256)))
        return false;
    for (int i = 0; i < n; ++i) corners.push_back(V(&straight[i * 3]));
    return n > 0;
}
