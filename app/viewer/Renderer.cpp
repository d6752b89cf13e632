#include "app/viewer/Renderer.h"

#include "app/viewer/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/viewer/GlProgram.h"
#include "app/viewer/OverlayGeometry.h"
#include "app/viewer/Sun.h"

namespace {

// Faces are flat (each vertex carries its face's normal), so the light is worked out once per
// vertex and handed on unchanged: the fragment shader adds the sun where the shadow map lets it
// through and writes the colour. Under a software rasteriser that is most of the frame.
const char* kVertex = R"(
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uLight;
uniform vec4 uLift;  // xyz: the eye; w: how far towards it the silhouettes are drawn
uniform int uUnlit;
flat out vec3 vAmbient;
flat out vec3 vSun;
flat out float vAlpha;
out vec3 vShadowPos;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vAlpha = iColor.a;
    if (uUnlit != 0) {
        world.xyz += normalize(uLift.xyz - world.xyz) * uLift.w;
        gl_Position = uViewProj * world;
        vAmbient = iColor.rgb;
        vSun = vec3(0.0);
        vShadowPos = vec3(0.0);
        return;
    }
    gl_Position = uViewProj * world;
    vec3 n = normalize(mat3(model) * aNormal);
    // Sky light from above, a warm bounce from the grass below.
    vec3 ambient = mix(vec3(0.27, 0.26, 0.23), vec3(0.44, 0.49, 0.58), 0.5 + 0.5 * n.y);
    vAmbient = iColor.rgb * ambient;
    vSun = iColor.rgb * vec3(1.0, 0.96, 0.88) * 0.66 * max(dot(n, -uLight), 0.0);
    vShadowPos = (uLightViewProj * world).xyz * 0.5 + 0.5;
}
)";

const char* kFragment = R"(#version 330 core
flat in vec3 vAmbient;
flat in vec3 vSun;
flat in float vAlpha;
in vec3 vShadowPos;
uniform sampler2DShadow uShadowMap;
uniform int uUnlit;
uniform int uShadows;
out vec4 fragColor;
void main() {
    float lit = 1.0;
    if (uShadows != 0) {
        // Four compared taps (each one a bilinear blend of four texels) in a small rotated
        // square, three quarters of a texel of the 1024-texel map out: a soft edge, no steps.
        const float t = 0.75 / 1024.0;
        // Beyond the map's far side nothing is in shadow: the depth compared is clamped, as
        // desktop GL clamps it on its own and WebGL's may not.
        float z = min(vShadowPos.z - 0.0008, 1.0);
        vec2 p = vShadowPos.xy;
        lit = 0.25 * (texture(uShadowMap, vec3(p + vec2(-t, -0.35 * t), z)) + texture(uShadowMap, vec3(p + vec2(t, 0.35 * t), z)) +
                      texture(uShadowMap, vec3(p + vec2(-0.35 * t, t), z)) + texture(uShadowMap, vec3(p + vec2(0.35 * t, -t), z)));
    }
    fragColor = vec4(vAmbient + vSun * lit, vAlpha);
}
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

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

constexpr size_t kInstanceStride = sizeof(float) * 20;

// The primitives are wound counter-clockwise seen from outside; the left-handed view turns that
// round on screen.
const GLenum kFrontFace = GL_CW;

// Texels on a side of the shadow map, and how far from the eye it reaches along the view.
constexpr int kShadowMapSize = 1024;  // the fragment shader's soft edge is set for this size
constexpr float kShadowReach = 60;

// Height between two layers of ground marks, and how much smaller (in area) a mark is to lie
// in a layer of its own above the last.
constexpr float kLayerStep = 0.004f;
constexpr float kLayerAreaStep = 0.99f;

// A primitive whose bounding ball is smaller than this casts no shadow.
constexpr float kSmallestCaster = 0.08f;

// How much nearer the eye a silhouette is drawn than what it outlines: the model's own limbs in
// front of each other do not count as hiding it, a tower or a tree does.
constexpr float kSilhouetteLift = 0.7f;

// Closed meshes hide their back faces; a disc and a ring are seen from either side.
bool Closed(MeshKind k) { return k != MeshKind::Disc && k != MeshKind::Ring; }

// A mirroring transform turns the winding of its triangles round.
bool Mirrors(const Mat4& m) {
    Vector3 x(m.at(0, 0), m.at(1, 0), m.at(2, 0)), y(m.at(0, 1), m.at(1, 1), m.at(2, 1)), z(m.at(0, 2), m.at(1, 2), m.at(2, 2));
    return Vector3::Dot(Vector3::Cross(x, y), z) <= 0;
}

// The area a flat mark covers on the ground, from its transform's X and Z axes.
float GroundArea(const Mat4& m) {
    float ax = std::hypot(m.at(0, 0), m.at(2, 0)), az = std::hypot(m.at(0, 2), m.at(2, 2));
    return ax * az;
}

// Half the longest diagonal of the unit cube under a transform: a ball round every primitive.
float BoundingRadius(const Mat4& m) {
    float r = 0;
    for (int c = 0; c < 3; ++c) r += std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
    return 0.5f * r;
}

// Whether a primitive under `model` may show through `viewProj`: its ball is not wholly outside
// one of the six planes of the clip volume. What cannot show costs a software rasteriser its
// vertices all the same, so it is left out before the draw.
bool InFrustum(const Mat4& viewProj, const Mat4& model) {
    Vector3 c(model.at(0, 3), model.at(1, 3), model.at(2, 3));
    float r = BoundingRadius(model);
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            float a = viewProj.at(3, 0) + sign * viewProj.at(axis, 0), b = viewProj.at(3, 1) + sign * viewProj.at(axis, 1);
            float cz = viewProj.at(3, 2) + sign * viewProj.at(axis, 2), d = viewProj.at(3, 3) + sign * viewProj.at(axis, 3);
            if (a * c.x + b * c.y + cz * c.z + d < -r * std::sqrt(a * a + b * b + cz * cz)) return false;
        }
    return true;
}

// Opaque meshes in drawing order: the flat ones that cover much of the ground first, boxes last.
constexpr MeshKind kOpaqueOrder[] = {MeshKind::Disc, MeshKind::Ring, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Box};

}  // namespace

bool Renderer::Init() {
    m_program = LinkProgram((std::string(kInstancedVertexInputs) + kVertex).c_str(), kFragment);
    m_lineProgram = LinkProgram(kLineVertex, kLineFragment);
    if (!m_program || !m_lineProgram) return false;
    m_locViewProj = glGetUniformLocation(m_program, "uViewProj");
    m_locLightViewProj = glGetUniformLocation(m_program, "uLightViewProj");
    m_locLight = glGetUniformLocation(m_program, "uLight");
    m_locUnlit = glGetUniformLocation(m_program, "uUnlit");
    m_locLift = glGetUniformLocation(m_program, "uLift");
    m_locShadowMap = glGetUniformLocation(m_program, "uShadowMap");
    m_locShadows = glGetUniformLocation(m_program, "uShadows");
    m_locLineViewProj = glGetUniformLocation(m_lineProgram, "uViewProj");
    m_haveShadows = m_shadow.Init(kShadowMapSize);
    if (!m_haveShadows) std::fputs("stonewood: warning: no shadow map on this GL; the world is drawn without shadows\n", stderr);

    glGenBuffers(1, &m_instanceVbo);
    for (size_t k = 0; k < 2 * m_meshes.size(); ++k) {
        bool coarse = k >= m_meshes.size();
        MeshData data = MakePrimitive(static_cast<MeshKind>(k % m_meshes.size()), coarse);
        Mesh& m = coarse ? m_casterMeshes[k % m_meshes.size()] : m_meshes[k];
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
    for (auto* set : {&m_meshes, &m_casterMeshes})
        for (auto& m : *set) {
            if (m.vbo) glDeleteBuffers(1, &m.vbo);
            if (m.vao) glDeleteVertexArrays(1, &m.vao);
            m = Mesh{};
        }
    m_shadow.Shutdown();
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
    auto toWorld = [&](const Vector3& v) {
        return Vector3(view.at(0, 0) * v.x + view.at(1, 0) * v.y + view.at(2, 0) * v.z,
                       view.at(0, 1) * v.x + view.at(1, 1) * v.y + view.at(2, 1) * v.z,
                       view.at(0, 2) * v.x + view.at(1, 2) * v.y + view.at(2, 2) * v.z);
    };
    m_eye = toWorld(t) * -1.0f;
    // The frustum's edges: view-space corners of the picture at unit depth, turned into the world.
    float tx = 1 / proj.at(0, 0), ty = 1 / proj.at(1, 1);
    Vector3 corners[4] = {toWorld({-tx, -ty, 1}), toWorld({tx, -ty, 1}), toWorld({tx, ty, 1}), toWorld({-tx, ty, 1})};
    m_shadow.Fit(m_eye, corners, kShadowReach);
    m_decals.clear();
    m_translucent.clear();
    m_silhouettes.clear();
    for (auto& list : m_opaque) list.clear();
}

void Renderer::Ground(const Color& color, float size) {
    // The lowest layer of all: the level's own ground lies on it.
    m_decals.push_back({MeshKind::Box, Mat4::TRS({0, -0.06f, 0}, Quaternion::identity(), {size, 0.1f, size}), color});
}

void Renderer::Draw(const Item& item) {
    if (item.color.a >= 1.0f) m_opaque[static_cast<size_t>(item.mesh)].push_back(item);
    else m_translucent.push_back(item);
}

void Renderer::Decal(const Item& item) { m_decals.push_back(item); }

void Renderer::Silhouette(const Item& item, const Color& tint) {
    Draw(item);
    m_silhouettes.push_back({item.mesh, item.model, tint});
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

// Consecutive items of one mesh, pass and kind of face culling share a call.
void Renderer::Queue(const Item& item, Pass pass, bool cull) {
    bool blend = item.color.a < 1.0f || pass == Pass::Silhouette;
    if (m_batches.empty() || m_batches.back().mesh != item.mesh || m_batches.back().pass != pass ||
        m_batches.back().cull != cull || m_batches.back().blend != blend)
        m_batches.push_back({item.mesh, m_instances.size(), 0, pass, blend, cull});
    ++m_batches.back().count;
    Append(item);
}

void Renderer::Flush() {
    static_assert(sizeof(Instance) == kInstanceStride, "instances are packed floats");
    Sort();
    Submit();
}

void Renderer::Sort() {
    m_instances.clear();
    m_batches.clear();
    QueueOpaque();
    QueueDecals();
    for (const Item& it : m_translucent) Queue(it, Pass::Translucent, false);
    for (const Item& it : m_silhouettes) Queue(it, Pass::Silhouette, Closed(it.mesh) && !Mirrors(it.model));
    QueueCasters();
}

void Renderer::QueueOpaque() {
    for (MeshKind kind : kOpaqueOrder) {
        auto& list = m_opaque[static_cast<size_t>(kind)];
        m_sorted.clear();
        for (const Item& it : list) {
            Vector3 d = Vector3(it.model.at(0, 3), it.model.at(1, 3), it.model.at(2, 3)) - m_eye;
            m_sorted.emplace_back(Vector3::Dot(d, d), &it);
        }
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The culled ones first, then those seen from either side.
        const bool closed = Closed(kind);
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& [dist, it] : m_sorted) {
                bool cull = closed && !Mirrors(it->model);
                if (cull == (pass == 0) && InFrustum(m_viewProj, it->model)) Queue(*it, Pass::Opaque, cull);
            }
    }
}

// Marks of one size share a layer; a larger size lies lower. Each layer is laid flat at its own
// fixed height, a few millimetres above the one below it: far more than the depth buffer can
// tell apart across the level, far less than anyone sees. They are drawn top layer first, so
// that each pixel of ground is shaded about once.
void Renderer::QueueDecals() {
    m_sorted.clear();
    for (const Item& it : m_decals) m_sorted.emplace_back(-GroundArea(it.model), &it);
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_layered.clear();
    int layer = -1;
    float lastArea = 0;
    for (const auto& [negArea, it] : m_sorted) {
        if (layer < 0 || -negArea < lastArea * kLayerAreaStep) {
            ++layer;
            lastArea = -negArea;
        }
        Item flat = *it;
        float top = flat.model.at(1, 3) + 0.5f * (std::fabs(flat.model.at(1, 0)) + std::fabs(flat.model.at(1, 1)) + std::fabs(flat.model.at(1, 2)));
        if (flat.mesh == MeshKind::Disc || flat.mesh == MeshKind::Ring) top = flat.model.at(1, 3);
        flat.model.at(1, 3) += kLayerStep * static_cast<float>(layer) - top;
        m_layered.push_back(flat);
    }
    for (auto it = m_layered.rbegin(); it != m_layered.rend(); ++it) Queue(*it, Pass::Decal, Closed(it->mesh) && !Mirrors(it->model));
}

// The casters are what the sun's box holds; specks (a character's eyes) cast nothing worth the
// work.
void Renderer::QueueCasters() {
    for (MeshKind kind : kOpaqueOrder)
        for (const Item& it : m_opaque[static_cast<size_t>(kind)])
            if (BoundingRadius(it.model) >= kSmallestCaster && InFrustum(m_shadow.Fitted(), it.model))
                Queue(it, Pass::Caster, Closed(kind) && !Mirrors(it.model));
}

void Renderer::Submit() {
    m_drawCalls = 0;
    if (m_instances.empty()) return;
    UploadInstances();
    glFrontFace(kFrontFace);
    // The map is drawn every other frame: at sixty frames a second a shadow a frame behind its
    // caster cannot be seen, and a software rasteriser spends a third of a frame on it.
    if (m_haveShadows && (m_frame++ % 2 == 0 || !m_shadow.drawn())) ShadowPass();
    ScenePass();
    // What the HUD and the overlay expect.
    SetPass(Pass::Opaque);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

void Renderer::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    if (m_instances.size() > m_instanceCapacity) {
        m_instanceCapacity = m_instances.size() + m_instances.size() / 2 + 64;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instanceCapacity * kInstanceStride), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_instances.size() * kInstanceStride), m_instances.data());
}

void Renderer::ScenePass() {
    glUseProgram(m_program);
    glUniformMatrix4fv(m_locViewProj, 1, GL_FALSE, m_viewProj.m);
    glUniformMatrix4fv(m_locLightViewProj, 1, GL_FALSE, m_shadow.LightViewProj().m);
    Vector3 light = SunDirection();
    glUniform3f(m_locLight, light.x, light.y, light.z);
    glUniform4f(m_locLift, m_eye.x, m_eye.y, m_eye.z, kSilhouetteLift);
    glUniform1i(m_locShadowMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(m_locShadows, m_haveShadows);
    glBindTexture(GL_TEXTURE_2D, m_haveShadows ? m_shadow.texture() : 0);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    int blend = -1, cull = -1;
    Pass pass = Pass::Opaque;
    SetPass(pass);
    for (const Batch& b : m_batches) {
        if (b.pass == Pass::Caster) continue;
        if (b.pass != pass) SetPass(pass = b.pass);
        if (blend != static_cast<int>(b.blend)) {
            if ((blend = b.blend) != 0) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
        }
        if (cull != static_cast<int>(b.cull)) {
            if ((cull = b.cull) != 0) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
        }
        DrawBatch(b);
    }
}

void Renderer::SetPass(Pass pass) {
    glUniform1i(m_locUnlit, pass == Pass::Silhouette);
    glDepthMask(pass == Pass::Silhouette ? GL_FALSE : GL_TRUE);
    glDepthFunc(pass == Pass::Silhouette ? GL_GREATER : GL_LEQUAL);
}

void Renderer::ShadowPass() {
    m_shadow.Begin();
    int cull = -1;
    for (const Batch& b : m_batches) {
        if (b.pass != Pass::Caster) continue;
        if (cull != static_cast<int>(b.cull)) {
            if ((cull = b.cull) != 0) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
        }
        DrawBatch(b);
    }
    m_shadow.End();
}

void Renderer::DrawBatch(const Batch& b) {
    const Mesh& m = (b.pass == Pass::Caster ? m_casterMeshes : m_meshes)[static_cast<size_t>(b.mesh)];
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
