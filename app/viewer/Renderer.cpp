#include "app/viewer/Renderer.h"

#include <epoxy/gl.h>

#include <cstdio>

#include "app/viewer/Meshes.h"

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLight;
uniform int uUnlit;
out vec4 fragColor;
void main() {
    if (uUnlit != 0) { fragColor = uColor; return; }
    vec3 n = normalize(vNormal);
    float d = abs(dot(n, -uLight));
    float up = 0.5 + 0.5 * abs(n.y);
    vec3 c = uColor.rgb * (0.38 + 0.62 * d) * (0.85 + 0.15 * up);
    fragColor = vec4(c, uColor.a);
}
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

}  // namespace

bool Renderer::Init() {
    unsigned vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    m_program = glCreateProgram();
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    glLinkProgram(m_program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    m_locModel = glGetUniformLocation(m_program, "uModel");
    m_locViewProj = glGetUniformLocation(m_program, "uViewProj");
    m_locColor = glGetUniformLocation(m_program, "uColor");
    m_locLight = glGetUniformLocation(m_program, "uLight");
    m_locUnlit = glGetUniformLocation(m_program, "uUnlit");
    glGenVertexArrays(1, &m_lineVao);
    glGenBuffers(1, &m_lineVbo);
    return true;
}

void Renderer::Shutdown() {
    for (auto& [k, m] : m_meshes) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteVertexArrays(1, &m.vao);
    }
    m_meshes.clear();
    if (m_lineVbo) glDeleteBuffers(1, &m_lineVbo);
    if (m_lineVao) glDeleteVertexArrays(1, &m_lineVao);
    if (m_program) glDeleteProgram(m_program);
}

const Renderer::Mesh& Renderer::MeshFor(const std::string& kind) {
    auto it = m_meshes.find(kind);
    if (it != m_meshes.end()) return it->second;
    MeshData data = MakePrimitive(kind);
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(data.vertices.size() * sizeof(float)), data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    m.count = data.VertexCount();
    return m_meshes[kind] = m;
}

void Renderer::Begin(int width, int height, const Mat4& view, const Mat4& proj, const Color& sky) {
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_viewProj = proj * view;
    glUseProgram(m_program);
    glUniformMatrix4fv(m_locViewProj, 1, GL_FALSE, m_viewProj.m);
    Vector3 light = Vector3(-0.4f, -1.0f, 0.55f).normalized();
    glUniform3f(m_locLight, light.x, light.y, light.z);
    glUniform1i(m_locUnlit, 0);
}

void Renderer::Ground(const Color& color, float size) {
    Draw({"box", Mat4::TRS({0, -0.05f, 0}, Quaternion::identity(), {size, 0.1f, size}), color});
}

void Renderer::Draw(const Item& item) {
    const Mesh& m = MeshFor(item.mesh);
    glUniformMatrix4fv(m_locModel, 1, GL_FALSE, item.model.m);
    glUniform4f(m_locColor, item.color.r, item.color.g, item.color.b, item.color.a);
    glBindVertexArray(m.vao);
    glDrawArrays(GL_TRIANGLES, 0, m.count);
}

void Renderer::BlobShadow(const Vector3& at, float radius) {
    glUniform1i(m_locUnlit, 1);
    glDepthMask(GL_FALSE);
    Draw({"disc", Mat4::TRS({at.x, 0.02f, at.z}, Quaternion::identity(), {radius * 2, 1, radius * 2}), {0, 0, 0, 0.28f}});
    glDepthMask(GL_TRUE);
    glUniform1i(m_locUnlit, 0);
}

void Renderer::Lines(const std::vector<Vector3>& points, const Color& color) {
    if (points.empty()) return;
    std::vector<float> data;
    data.reserve(points.size() * 6);
    for (auto& p : points) data.insert(data.end(), {p.x, p.y, p.z, 0, 1, 0});
    glBindVertexArray(m_lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    Mat4 identity;
    glUniformMatrix4fv(m_locModel, 1, GL_FALSE, identity.m);
    glUniform4f(m_locColor, color.r, color.g, color.b, color.a);
    glUniform1i(m_locUnlit, 1);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_LINES, 0, static_cast<int>(points.size()));
    glEnable(GL_DEPTH_TEST);
    glUniform1i(m_locUnlit, 0);
}
