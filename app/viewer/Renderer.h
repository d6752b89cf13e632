#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/viewer/Mat4.h"
#include "engine/core/Color.h"

// Draws flat-shaded primitives under one directional light, a ground plane and blob shadows.
class Renderer {
public:
    struct Item {
        std::string mesh;
        Mat4 model;
        Color color;
    };

    bool Init();
    void Shutdown();
    void Begin(int width, int height, const Mat4& view, const Mat4& proj, const Color& sky);
    void Ground(const Color& color, float size);
    void Draw(const Item& item);
    // A dark disc on the ground under a point.
    void BlobShadow(const Vector3& at, float radius);
    // Line segments in world space (debug overlay), drawn on top.
    void Lines(const std::vector<Vector3>& points, const Color& color);
    const Mat4& ViewProj() const { return m_viewProj; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    const Mesh& MeshFor(const std::string& kind);
    unsigned m_program = 0;
    int m_locModel = -1, m_locViewProj = -1, m_locColor = -1, m_locLight = -1, m_locUnlit = -1;
    unsigned m_lineVao = 0, m_lineVbo = 0;
    std::map<std::string, Mesh> m_meshes;
    Mat4 m_viewProj;
};
