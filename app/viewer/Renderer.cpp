#include "app/viewer/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/viewer/OverlayGeometry.h"

namespace {

// Faces are flat (each vertex carries its face's normal), so the light is worked out once per
// vertex and handed on unchanged: the fragment shader only writes a colour. Under a software
// rasteriser that is most of the frame.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uLight;
uniform int uUnlit;
flat out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uViewProj * model * vec4(aPos, 1.0);
    if (uUnlit != 0) { vColor = iColor; return; }
    vec3 n = normalize(mat3(model) * aNormal);
    float d = abs(dot(n, -uLight));
    float up = 0.5 + 0.5 * abs(n.y);
    vColor = vec4(iColor.rgb * (0.38 + 0.62 * d) * (0.85 + 0.15 * up), iColor.a);
}
)";

const char* kFragment = R"(#version 330 core
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

unsigned Compile(unsigned kind, const char* src) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "stonewood: error: shader: %s\n", log);
    }
    return s;
}

unsigned Link(const char* vertex, const char* fragment) {
    unsigned vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

constexpr size_t kInstanceStride = sizeof(float) * 20;

// The primitives are wound counter-clockwise seen from outside; the left-handed view turns that
// round on screen.
const GLenum kFrontFace = GL_CW;

}  // namespace

bool Renderer::Init() {
    m_program = Link(kVertex, kFragment);
    m_lineProgram = Link(kLineVertex, kLineFragment);
    if (!m_program || !m_lineProgram) return false;
    m_locViewProj = glGetUniformLocation(m_program, "uViewProj");
    m_locLight = glGetUniformLocation(m_program, "uLight");
    m_locUnlit = glGetUniformLocation(m_program, "uUnlit");
    m_locLineViewProj = glGetUniformLocation(m_lineProgram, "uViewProj");

    glGenBuffers(1, &m_instanceVbo);
    for (size_t k = 0; k < m_meshes.size(); ++k) {
        MeshData data = MakePrimitive(static_cast<MeshKind>(k));
        Mesh& m = m_meshes[k];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)), data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), Offset(3 * sizeof(float)));
        for (unsigned a = 2; a <= 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        m.count = data.VertexCount();
    }
    glBindVertexArray(0);

    glGenVertexArrays(1, &m_lineVao);
    glGenBuffers(1, &m_lineVbo);
    glBindVertexArray(m_lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    return true;
}

void Renderer::Shutdown() {
    for (auto& m : m_meshes) {
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        m = Mesh{};
    }
    if (m_instanceVbo) glDeleteBuffers(1, &m_instanceVbo);
    if (m_lineVbo) glDeleteBuffers(1, &m_lineVbo);
    if (m_lineVao) glDeleteVertexArrays(1, &m_lineVao);
    if (m_program) glDeleteProgram(m_program);
    if (m_lineProgram) glDeleteProgram(m_lineProgram);
    m_instanceVbo = m_lineVbo = m_lineVao = m_program = m_lineProgram = 0;
}

void Renderer::Begin(int width, int height, const Mat4& view, const Mat4& proj, const Color& sky) {
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_viewProj = proj * view;
    // The eye is where the view takes the origin from: -R^T t for the view's rotation R and shift t.
    Vector3 t(view.at(0, 3), view.at(1, 3), view.at(2, 3));
    m_eye = Vector3(-(view.at(0, 0) * t.x + view.at(1, 0) * t.y + view.at(2, 0) * t.z),
                    -(view.at(0, 1) * t.x + view.at(1, 1) * t.y + view.at(2, 1) * t.z),
                    -(view.at(0, 2) * t.x + view.at(1, 2) * t.y + view.at(2, 2) * t.z));
    m_ground.clear();
    m_shadows.clear();
    m_translucent.clear();
    for (auto& list : m_opaque) list.clear();
}

void Renderer::Ground(const Color& color, float size) {
    // Its top sits a centimetre below zero, so that a level's own ground and the marks laid flat
    // on it at height 0 always cover it instead of flickering against it.
    m_ground.push_back({MeshKind::Box, Mat4::TRS({0, -0.06f, 0}, Quaternion::identity(), {size, 0.1f, size}), color});
}

void Renderer::Draw(const Item& item) {
    if (item.color.a >= 1.0f) m_opaque[static_cast<size_t>(item.mesh)].push_back(item);
    else m_translucent.push_back(item);
}

void Renderer::BlobShadow(const Vector3& at, float radius) {
    m_shadows.push_back({MeshKind::Disc, Mat4::TRS({at.x, 0.02f, at.z}, Quaternion::identity(), {radius * 2, 1, radius * 2}), {0, 0, 0, 0.28f}});
}

void Renderer::Append(const Item& item) {
    Instance inst;
    std::memcpy(inst.model, item.model.m, sizeof inst.model);
    inst.color[0] = item.color.r;
    inst.color[1] = item.color.g;
    inst.color[2] = item.color.b;
    inst.color[3] = item.color.a;
    m_instances.push_back(inst);
}

namespace {

// Closed meshes hide their back faces; a disc is seen from either side.
bool Closed(MeshKind k) { return k != MeshKind::Disc; }

// A mirroring transform turns the winding of its triangles round.
bool Mirrors(const Mat4& m) {
    Vector3 x(m.at(0, 0), m.at(1, 0), m.at(2, 0)), y(m.at(0, 1), m.at(1, 1), m.at(2, 1)), z(m.at(0, 2), m.at(1, 2), m.at(2, 2));
    return Vector3::Dot(Vector3::Cross(x, y), z) <= 0;
}

// Opaque meshes in drawing order: the flat ones that cover much of the ground first, boxes
// (which include the level's own ground) last.
constexpr MeshKind kOpaqueOrder[] = {MeshKind::Disc, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Box};

}  // namespace

void Renderer::Flush() {
    static_assert(sizeof(Instance) == kInstanceStride, "instances are packed floats");
    m_instances.clear();
    m_batches.clear();
    // Consecutive items of one mesh and one kind of face culling share a call.
    auto add = [&](const Item& item, bool unlit, bool depthWrite, bool cull) {
        bool blend = item.color.a < 1.0f;
        if (m_batches.empty() || m_batches.back().mesh != item.mesh || m_batches.back().unlit != unlit ||
            m_batches.back().depthWrite != depthWrite || m_batches.back().cull != cull || m_batches.back().blend != blend)
            m_batches.push_back({item.mesh, m_instances.size(), 0, unlit, blend, depthWrite, cull});
        ++m_batches.back().count;
        Append(item);
    };
    for (MeshKind kind : kOpaqueOrder) {
        auto& list = m_opaque[static_cast<size_t>(kind)];
        m_sorted.clear();
        for (const Item& it : list) {
            Vector3 d = Vector3(it.model.at(0, 3), it.model.at(1, 3), it.model.at(2, 3)) - m_eye;
            m_sorted.emplace_back(Vector3::Dot(d, d), &it);
        }
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const bool closed = Closed(kind);
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& [dist, it] : m_sorted) {
                bool cull = closed && !Mirrors(it->model);
                if (cull == (pass == 0)) add(*it, false, true, cull);
            }
    }
    for (const Item& it : m_ground) add(it, false, true, it.color.a >= 1.0f && !Mirrors(it.model));
    for (const Item& it : m_shadows) add(it, true, false, false);
    for (const Item& it : m_translucent) add(it, false, true, false);

    m_drawCalls = 0;
    if (m_instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    if (m_instances.size() > m_instanceCapacity) {
        m_instanceCapacity = m_instances.size() + m_instances.size() / 2 + 64;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instanceCapacity * kInstanceStride), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_instances.size() * kInstanceStride), m_instances.data());

    glUseProgram(m_program);
    glUniformMatrix4fv(m_locViewProj, 1, GL_FALSE, m_viewProj.m);
    Vector3 light = Vector3(-0.4f, -1.0f, 0.55f).normalized();
    glUniform3f(m_locLight, light.x, light.y, light.z);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFrontFace(kFrontFace);
    glCullFace(GL_BACK);
    int unlit = -1, blend = -1, depthWrite = -1, cull = -1;
    for (const Batch& b : m_batches) {
        if (unlit != static_cast<int>(b.unlit)) glUniform1i(m_locUnlit, (unlit = b.unlit) != 0);
        if (blend != static_cast<int>(b.blend)) {
            if ((blend = b.blend) != 0) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
        }
        if (cull != static_cast<int>(b.cull)) {
            if ((cull = b.cull) != 0) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
        }
        if (depthWrite != static_cast<int>(b.depthWrite)) glDepthMask((depthWrite = b.depthWrite) != 0 ? GL_TRUE : GL_FALSE);
        DrawBatch(b);
    }
    // What the HUD and the overlay expect.
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

void Renderer::DrawBatch(const Batch& b) {
    const Mesh& m = m_meshes[static_cast<size_t>(b.mesh)];
    glBindVertexArray(m.vao);
    // GL 3.3 has no base instance: the instance attributes are pointed at the batch's first one.
    size_t base = b.first * kInstanceStride;
    for (unsigned col = 0; col < 4; ++col)
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(kInstanceStride), Offset(base + col * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(kInstanceStride), Offset(base + 16 * sizeof(float)));
    glDrawArraysInstanced(GL_TRIANGLES, 0, m.count, static_cast<GLsizei>(b.count));
    ++m_drawCalls;
}

void Renderer::DrawColoured(unsigned mode, const void* vertices, size_t count) {
    if (count == 0) return;
    constexpr size_t stride = sizeof(float) * 7;
    static_assert(sizeof(OverlayGeometry::Vertex) == stride, "overlay vertices are packed floats");
    size_t bytes = count * stride;
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    // The storage is orphaned each time (same size, no wait for the previous draw from it) and
    // grows only when the overlay does.
    if (bytes > m_lineCapacity) m_lineCapacity = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_lineCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), Offset(3 * sizeof(float)));
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
}

void Renderer::Overlay(const OverlayGeometry& g) {
    glUseProgram(m_lineProgram);
    glUniformMatrix4fv(m_locLineViewProj, 1, GL_FALSE, m_viewProj.m);
    glBindVertexArray(m_lineVao);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    DrawColoured(GL_TRIANGLES, g.mesh.triangles.data(), g.mesh.triangles.size());
    DrawColoured(GL_LINES, g.mesh.lines.data(), g.mesh.lines.size());
    glDisable(GL_DEPTH_TEST);
    DrawColoured(GL_TRIANGLES, g.guides.triangles.data(), g.guides.triangles.size());
    DrawColoured(GL_LINES, g.guides.lines.data(), g.guides.lines.size());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}
