/*
 * Turns triangles and agent settings into one packed Detour tile, and keeps such tiles in a disk
 * cache. Key hashes the input, and Load and Save use that hash to name and check the file. Build
 * runs the Recast stages in a fixed order, each reading the result of an earlier one, and stops at
 * the first failure with a reason and empty data. Tile bytes come from Detour's allocator
 * throughout, so NavMeshData can free them or hand them to a dtNavMesh.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include <unistd.h>

// Adds one area entry per three indices, so areas[i] belongs to the triangle starting at tris[3 *
// i].
void NavMeshInput::AddTriangle(int a, int b, int c, bool walkable) {
    tris.insert(tris.end(), {a, b, c});
    areas.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
}

// Returns the index of the new vertex: with 6 floats already stored, the array grows to 9 and the
// result is 2.
int NavMeshInput::AddVertex(float x, float y, float z) {
    verts.insert(verts.end(), {x, y, z});
    return static_cast<int>(verts.size() / 3) - 1;
}

std::string NavMeshSettings::Check() const {
    struct Setting {
        const char* name;
        float value, lo, hi;
    };
    const Setting all[] = {{"agentRadius", agentRadius, 0, kMaxAgentSize},  {"agentHeight", agentHeight, kMinCell, kMaxAgentSize},
                           {"agentMaxClimb", agentMaxClimb, 0, kMaxAgentSize}, {"agentMaxSlope", agentMaxSlope, 0, kMaxSlope},
                           {"cellSize", cellSize, kMinCell, kMaxCell},       {"cellHeight", cellHeight, kMinCell, kMaxCell}};
    // Reports the first setting out of range. The negated test also catches NaN, for which both
    // comparisons are false.
    for (const Setting& s : all)
        if (!(s.value >= s.lo && s.value <= s.hi))
            return std::string(s.name) + " " + std::to_string(s.value) + " is outside " + std::to_string(s.lo) + " .. " +
                   std::to_string(s.hi);
    return "";
}

NavMeshData& NavMeshData::operator=(NavMeshData&& o) noexcept {
    // The old bytes are freed before the new ones are taken, so moving an object onto itself has
    // to be skipped.
    if (this != &o) {
        if (bytes) dtFree(bytes);
        bytes = o.bytes;
        size = o.size;
        o.bytes = nullptr;
        o.size = 0;
    }
    return *this;
}

NavMeshData::~NavMeshData() {
    if (bytes) dtFree(bytes);
}

namespace {

// Part of the hash in Key and checked in the file header, so raising it makes older cache files
// unusable.
constexpr uint32_t kFormatVersion = 1;
constexpr char kMagic[8] = {'S', 'W', 'N', 'A', 'V', 'M', 'S', 'H'};

// Hashes bytes in FNV-1a order: xor the byte in, then multiply. File names and payload checks
// depend on these constants, so changing them discards existing cache files.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

// Written to disk as raw memory, so the order and size of the fields are the file format. A change
// here needs a new kFormatVersion.
struct FileHeader {
    char magic[8];
    uint32_t version;
    uint32_t size;
    uint64_t key;
    uint64_t payloadHash;
};

// Wraps a Recast free function as a unique_ptr deleter, so each early return in Build releases
// what was allocated up to then.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

}  // namespace

namespace NavMeshBake {

uint64_t Key(const NavMeshInput& in) {
    Fnv f;
    f.Value(kFormatVersion);
    const NavMeshSettings& s = in.settings;
    for (float v : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight}) f.Value(v);
    // Array lengths go into the hash ahead of the contents, so moving values from one array to the
    // next cannot leave the hashed bytes the same. The areas need no length, having one entry per
    // triangle.
    uint64_t n = in.verts.size();
    f.Value(n);
    f.Bytes(in.verts.data(), in.verts.size() * sizeof(float));
    n = in.tris.size();
    f.Value(n);
    f.Bytes(in.tris.data(), in.tris.size() * sizeof(int));
    f.Bytes(in.areas.data(), in.areas.size());
    return f.h;
}

NavMeshData Build(const NavMeshInput& in, std::string& error) {
    NavMeshData out;
    const NavMeshSettings& s = in.settings;
    if (in.empty()) {
        error = "no walkable ground";
        return out;
    }
    if (std::string why = s.Check(); !why.empty()) {
        error = why;
        return out;
    }
    const int nverts = static_cast<int>(in.verts.size() / 3);
    const int ntris = static_cast<int>(in.tris.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // In range, every setting gives a cell count far inside an int.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    // Height and radius round up and climb rounds down, so the agent in cells is not smaller or
    // more able than asked. With the defaults, radius 0.5 / 0.2 = 2.5 becomes 3 cells, and climb
    // 0.4 / 0.1 gives 4.
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are counted in cells: 64 cells of 0.2 by 0.2 cover 2.56 square units. Isolated
    // regions below that are dropped, and those under 400 cells are merged into neighbours where
    // possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = 1.0f * cfg.ch;
    rcCalcBounds(in.verts.data(), nverts, cfg.bmin, cfg.bmax);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(cfg.bmin[i]) || !std::isfinite(cfg.bmax[i])) {
            error = "geometry has non-finite coordinates";
            return out;
        }
    cfg.bmax[1] += s.agentHeight;  // head room above the highest surface
    // In doubles: the bounds may span the whole float range, and the count is printed.
    double cellsX = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    double cellsZ = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    // Checked before the grid size is converted to int. A 50 by 50 ground at cell size 0.2 needs
    // 250 x 250 = 62500 cells, well under the limit of 16777216. Written as negations, the tests
    // also refuse NaN.
    if (!(cellsX * cellsZ <= NavMeshSettings::kMaxGridCells) || !(double(cfg.bmax[1]) - cfg.bmin[1] < 1e6)) {
        // Converting a double too large for long long is undefined, so huge counts are put in
        // words.
        auto count = [](double n) { return n < 1e15 ? std::to_string(static_cast<long long>(n)) : std::string("too many"); };
        error = "the ground is too large for the cell size (" + count(cellsX) + " x " + count(cellsZ) + " cells)";
        return out;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // False turns off Recast's logging and timers.
    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the height field";
        return out;
    }
    if (!rcRasterizeTriangles(&ctx, in.verts.data(), nverts, in.tris.data(), in.areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        error = "rasterization failed";
        return out;
    }
    // The order matters: this filter makes low obstacles within the climb height walkable, and the
    // next two then take away ledges and places without head room, including among the spans just
    // added.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "compact height field failed";
        return out;
    }
    // The compact field now holds what the later stages need, so the larger height field is freed
    // early to keep peak memory down.
    solid.reset();
    // Erosion comes first, so that regions form only where the agent's centre fits. The distance
    // field has to exist before the regions are grown from it.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "region building failed";
        return out;
    }
    Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "contour building failed";
        return out;
    }
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "polygon mesh building failed";
        return out;
    }
    // Heights are sampled from the compact field again, which is why that field lives on after the
    // contours are built.
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "detail mesh building failed";
        return out;
    }
    if (pmesh->npolys == 0) {
        error = "nothing walkable is left (the ground is smaller than the agent or fully blocked)";
        return out;
    }
    // Detour indexes tile vertices with 16 bits and reserves 0xffff, so a larger mesh cannot be
    // packed.
    if (pmesh->nverts >= 0xffff) {
        error = "too many vertices for one tile; use a larger cell size";
        return out;
    }
    // The default query filter passes polygons with any flag set.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params;
    // Fields not set below, such as the off-mesh links and the tile position, have to read as zero
    // or null.
    std::memset(&params, 0, sizeof params);
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes the agent's size in world units here, not the cell counts that Recast was
    // given.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "Detour could not pack the mesh";
        return out;
    }
    out.bytes = data;
    out.size = size;
    return out;
}

std::filesystem::path FileFor(const std::filesystem::path& dir, uint64_t key) {
    char name[40];
    // The key is padded to 16 hex digits, so names have one length: 28 characters and the
    // terminator, within the buffer of 40.
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
    return dir / name;
}

NavMeshData Load(const std::filesystem::path& dir, uint64_t key) {
    NavMeshData out;
    if (dir.empty()) return out;
    std::ifstream f(FileFor(dir, key), std::ios::binary);
    if (!f) return out;
    FileHeader h{};
    if (!f.read(reinterpret_cast<char*>(&h), sizeof h)) return out;
    // The stored key must match as well as the name, so a renamed file is refused. The size is
    // checked against 0 and 256 MiB before it is used for an allocation.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kFormatVersion || h.key != key || h.size == 0 ||
        h.size > (256u << 20))
        return out;
    auto* bytes = static_cast<unsigned char*>(dtAlloc(h.size, DT_ALLOC_PERM));
    if (!bytes) return out;
    NavMeshData data;
    // The buffer gets its owner before the read, so a short file or a wrong hash frees it on
    // return.
    data.bytes = bytes;
    data.size = static_cast<int>(h.size);
    if (!f.read(reinterpret_cast<char*>(bytes), h.size)) return out;
    Fnv check;
    check.Bytes(bytes, h.size);
    if (check.h != h.payloadHash) return out;
    return data;
}

// Writes to a temporary file and renames it into place. False means nothing was stored under the
// key by this call.
bool Save(const std::filesystem::path& dir, uint64_t key, const NavMeshData& data) {
    if (dir.empty() || !data.bytes) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return false;
    std::filesystem::path target = FileFor(dir, key);
    std::filesystem::path tmp = target;
    tmp += "." + std::to_string(::getpid()) + ".tmp";  // processes baking the same level do not collide
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        FileHeader h{};
        std::memcpy(h.magic, kMagic, sizeof kMagic);
        h.version = kFormatVersion;
        h.size = static_cast<uint32_t>(data.size);
        h.key = key;
        Fnv check;
        check.Bytes(data.bytes, static_cast<size_t>(data.size));
        h.payloadHash = check.h;
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        f.write(reinterpret_cast<const char*>(data.bytes), data.size);
        // Flushing inside the condition brings out write errors, such as a full disk, while the
        // temporary file can still be thrown away instead of renamed.
        if (!f.flush()) {
            f.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    // Readers never see a half-written file.
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace NavMeshBake
