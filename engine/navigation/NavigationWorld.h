#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/navigation/Crowd.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/scene/World.h"

class NavMeshAgent;
class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

// The navigation mesh of the scene and the crowd of agents walking it.
//
// The mesh is baked with Recast from every NavMeshSurface (walkable ground) and the solid
// colliders of every NavMeshObstacle (cut out), when a scene has loaded, or on the first frame
// that has agents if no scene load announced itself (scenes built in code), or on demand with
// BuildNavMesh(). A bake is stored under a hash of its geometry and settings in the cache
// directory and read back instead of rebuilt while neither changes.
//
// Without any NavMeshSurface there is no mesh, and agents walk straight to their destination.
class NavigationWorld : public WorldSystem {
public:
    explicit NavigationWorld(World& world);
    ~NavigationWorld() override;

    void Navigate(float dt) override;
    void SceneLoaded() override;

    // Bakes (or reads from the cache) the mesh of the scene as it is now. Returns whether a mesh
    // exists afterwards; lastError() tells why not.
    bool BuildNavMesh();
    bool hasNavMesh() const { return m_mesh != nullptr; }
    // The baked mesh (null without one), for tools that walk it with Detour's own queries.
    const dtNavMesh* navMesh() const { return m_mesh; }
    bool builtFromCache() const { return m_fromCache; }
    const std::string& lastError() const { return m_error; }
    int polygonCount() const;
    // The mesh's walkable polygons, each as its corners in winding order (for drawing the mesh);
    // empty without a mesh.
    std::vector<std::vector<Vector3>> Polygons() const;

    // Where baked meshes are kept. Default: $STONEWOOD_CACHE_DIR/navmesh, else
    // $XDG_CACHE_HOME/stonewood/navmesh, else ~/.cache/stonewood/navmesh. Empty: no cache.
    void SetCacheDirectory(const std::filesystem::path& dir) { m_cacheDir = dir; }
    const std::filesystem::path& cacheDirectory() const { return m_cacheDir; }
    static std::filesystem::path DefaultCacheDirectory();

    // The triangles a bake would use, from the scene as it is now.
    NavMeshInput CollectInput() const { return InputOf(m_world, false); }
    // The same of any world; `staged`: of a scene built out of sight and not yet started, taking
    // the components that will be live once it starts.
    static NavMeshInput InputOf(const World& world, bool staged);
    // Why a run of this staged scene would find no navigation mesh (as sim refuses it), or "".
    static std::string BakeProblem(const World& staged);

    // Nearest point of the mesh within maxDistance (any distance when negative).
    bool SamplePosition(const Vector3& p, Vector3& onMesh, float maxDistance = -1) const;
    // Straight-path corners from one point to another (both snapped to the mesh).
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const;

    static constexpr float kMaxAgentRadius = 2.0f;

    // Agents that moved in the last frame (the others cost next to nothing).
    int walkingAgentCount() const { return m_crowd ? m_crowd->walkingCount() : 0; }

private:
    friend class NavMeshAgent;
    void Register(NavMeshAgent* a);
    void Unregister(NavMeshAgent* a);
    void RemoveFromCrowd(NavMeshAgent* a);
    bool AddToCrowd(NavMeshAgent* a, const Vector3& position);
    void ResetCrowd();
    void FreeMesh();
    bool Nearest(const Vector3& p, unsigned int& ref, Vector3& out, float maxDistance = -1) const;
    // Nearest(), answered without a search when `p` lies over the level polygon `hint`.
    bool NearestFrom(const Vector3& p, unsigned int hint, unsigned int& ref, Vector3& out) const;
    bool NearestOnMesh(const Vector3& p, unsigned int& ref, Vector3& out, float maxDistance, bool& wrote) const;
    // Nearest polygon to a point far from the mesh: the search box is cut down to the mesh bounds
    // (a box around the point itself would walk a tile grid as wide as the distance).
    unsigned int FarNearest(const float* pos, float reach, const dtQueryFilter& filter, float* nearest) const;
    static constexpr float kFarReach = 8;  // in mesh extents: beyond it the box is cut down
    void RequestPath(NavMeshAgent* a);
    void ApplyVelocity(NavMeshAgent* a);
    void ApplyParams(NavMeshAgent* a);
    static void SetAgentShape(Crowd::Agent& params, const NavMeshAgent& a);
    static void RememberApplied(NavMeshAgent& a);
    void Stop(NavMeshAgent* a);
    void AfterCrowdUpdate(NavMeshAgent* a, float dt);
    void MoveWithoutMesh(NavMeshAgent* a, float dt);
    static void Turn(NavMeshAgent* a, const Vector3& velocity, float dt);

    // The last answers of Nearest(), by the exact query: agents ask for the same points frame
    // after frame (a destination set again, a path requested to it), and the answer depends only
    // on the mesh, so the memory is dropped whenever the mesh goes.
    struct NearestAnswer {
        float query[4] = {};  // point, maxDistance
        Vector3 point;
        unsigned int ref = 0;
        bool found = false;
        bool wrote = false;  // `point` was given out (also when too far away)
        bool used = false;
    };
    static constexpr size_t kNearestMemory = 16;
    mutable NearestAnswer m_nearest[kNearestMemory];
    void ForgetNearest() const;

    World& m_world;
    dtNavMesh* m_mesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    std::unique_ptr<FlatPolygons> m_flat;
    std::unique_ptr<Crowd> m_crowd;
    float m_meshExtent = 0;  // largest side of the mesh bounds, for "any distance" queries
    float m_meshLo[3] = {0, 0, 0}, m_meshHi[3] = {0, 0, 0};  // the mesh bounds
    std::vector<NavMeshAgent*> m_agents;  // creation order; null once gone
    bool m_needsBuild = true;
    bool m_fromCache = false;
    std::string m_error;
    std::filesystem::path m_cacheDir;
};
