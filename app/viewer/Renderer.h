#pragma once
#include <array>
#include <vector>

#include "app/viewer/Mat4.h"
#include "app/viewer/Meshes.h"
#include "app/viewer/ShadowMap.h"
#include "engine/core/Color.h"

struct OverlayGeometry;

// Draws flat-shaded primitives under the sun (a shadow map) and a soft sky-and-ground ambient.
//
// Draws are queued between Begin and Flush and go out as a few instanced calls: all instances of
// a frame sit in one buffer that is filled once and keeps its storage from frame to frame.
// A software rasteriser spends the frame on pixels, so the order is chosen to touch each pixel
// as few times as it can: the casters into the shadow map; opaque shapes mesh by mesh without
// blending, nearest first and with the hidden back faces of closed meshes culled; then the
// ground and the marks laid on it, in layers, top one first; then translucent shapes in the order they were
// queued; last the silhouettes of what must never be lost behind something else.
class Renderer {
public:
    struct Item {
        MeshKind mesh = MeshKind::Box;
        Mat4 model;
        Color color;
    };

    bool Init();
    void Shutdown();
    void Begin(int width, int height, const Mat4& view, const Mat4& proj, const Color& sky);
    // The endless ground under the level's own, the lowest of the ground layers.
    void Ground(const Color& color, float size);
    // A shape standing in the world; opaque ones cast shadows.
    void Draw(const Item& item);
    // A flat mark on the ground (a base, a zone, a path, an outline). Marks never fight for
    // depth: each size lies in a layer of its own, larger ones lower, so a smaller mark lying on
    // a larger one is always seen on top of it.
    void Decal(const Item& item);
    // Draws the item, and shows it as a flat silhouette wherever something stands in front of it.
    void Silhouette(const Item& item, const Color& tint);
    // Sends what was queued since Begin.
    void Flush();
    // Debug geometry in world space: the depth-tested layer, then the layer drawn on top.
    void Overlay(const OverlayGeometry& geometry);
    const Mat4& ViewProj() const { return m_viewProj; }
    // Draw calls of the last Flush, for the frame statistics.
    int drawCalls() const { return m_drawCalls; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    struct Instance {
        float model[16];
        float color[4];
    };
    enum class Pass { Opaque, Decal, Translucent, Silhouette, Caster };
    // A run of instances of one mesh drawn by one call.
    struct Batch {
        MeshKind mesh;
        size_t first, count;
        Pass pass;
        bool blend, cull;
    };
    void Append(const Item& item);
    void DrawBatch(const Batch& b);
    void DrawColoured(unsigned mode, const void* vertices, size_t count);
    void Queue(const Item& item, Pass pass, bool cull);
    // Flush in two halves: Sort orders the frame's items into batches of instances (no GL),
    // Submit uploads the instances and draws the batches, the shadow map first.
    void Sort();
    void QueueOpaque();
    void QueueDecals();
    void QueueCasters();
    void Submit();
    void UploadInstances();
    void ScenePass();
    void ShadowPass();
    void SetPass(Pass pass);

    unsigned m_program = 0, m_lineProgram = 0;
    int m_locViewProj = -1, m_locLight = -1, m_locUnlit = -1, m_locLineViewProj = -1;
    int m_locLightViewProj = -1, m_locShadowMap = -1, m_locShadows = -1, m_locLift = -1;
    // The casters draw coarser meshes into the shadow map: their edges blur there anyway.
    std::array<Mesh, static_cast<size_t>(MeshKind::Count)> m_meshes{}, m_casterMeshes{};
    unsigned m_instanceVbo = 0;
    size_t m_instanceCapacity = 0;  // in instances
    unsigned m_lineVao = 0, m_lineVbo = 0;
    size_t m_lineCapacity = 0;  // in bytes
    ShadowMap m_shadow;
    bool m_haveShadows = false;
    Mat4 m_viewProj;
    Vector3 m_eye;
    int m_drawCalls = 0;
    unsigned m_frame = 0;

    // The frame being queued.
    std::vector<Item> m_decals, m_layered, m_translucent, m_silhouettes;
    std::array<std::vector<Item>, static_cast<size_t>(MeshKind::Count)> m_opaque;
    std::vector<Instance> m_instances;
    std::vector<Batch> m_batches;
    std::vector<std::pair<float, const Item*>> m_sorted;
};
