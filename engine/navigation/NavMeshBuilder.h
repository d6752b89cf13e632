#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Agent and voxel settings of a navigation mesh bake.
struct NavMeshSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    // What the bake takes (the level loader refuses values outside): far larger agents or cells
    // overflow the voxel grid's integer sizes.
    static constexpr float kMinCell = 0.01f, kMaxCell = 10, kMaxAgentSize = 50, kMaxSlope = 90;
    // The most cells the voxel grid of one bake may have (x by z).
    static constexpr double kMaxGridCells = 4096.0 * 4096.0;
    // "" when every setting is in range, or which one is not.
    std::string Check() const;
};

// Triangle soup handed to Recast: walkable ground and solid obstacles.
struct NavMeshInput {
    NavMeshSettings settings;
    std::vector<float> verts;          // x, y, z per vertex
    std::vector<int> tris;             // three vertex indices per triangle
    std::vector<unsigned char> areas;  // per triangle: walkable or blocked

    void AddTriangle(int a, int b, int c, bool walkable);
    int AddVertex(float x, float y, float z);
    bool empty() const { return tris.empty(); }
};

// One baked tile: the bytes Detour reads (allocated with dtAlloc, owned by whoever takes them).
struct NavMeshData {
    unsigned char* bytes = nullptr;
    int size = 0;
    NavMeshData() = default;
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;
    NavMeshData(NavMeshData&& o) noexcept : bytes(o.bytes), size(o.size) { o.bytes = nullptr, o.size = 0; }
    NavMeshData& operator=(NavMeshData&& o) noexcept;
    ~NavMeshData();
    // Hands the bytes over (to dtNavMesh with DT_TILE_FREE_DATA).
    unsigned char* Release() {
        unsigned char* b = bytes;
        bytes = nullptr;
        size = 0;
        return b;
    }
};

namespace NavMeshBake {

// Hash of the geometry and the settings: the name of the baked mesh in the cache.
uint64_t Key(const NavMeshInput& input);

// Runs Recast and Detour's tile builder. Empty data and a reason when it cannot be built.
NavMeshData Build(const NavMeshInput& input, std::string& error);

// Baked meshes on disk: <dir>/navmesh-<key>.bin. A file that is missing, damaged or written for
// another key reads as nothing.
NavMeshData Load(const std::filesystem::path& dir, uint64_t key);
bool Save(const std::filesystem::path& dir, uint64_t key, const NavMeshData& data);
std::filesystem::path FileFor(const std::filesystem::path& dir, uint64_t key);

}  // namespace NavMeshBake
