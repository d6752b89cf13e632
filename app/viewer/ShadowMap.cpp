#include "app/viewer/ShadowMap.h"

#include "app/viewer/GlApi.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/viewer/GlProgram.h"
#include "app/viewer/Sun.h"

namespace {

const char* kDepthVertex = R"(
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
}
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The light looks down its rays; +Z is a safe up because the sun is never straight along it.
Quaternion LightRotation() { return Quaternion::LookRotation(SunDirection(), Vector3(0, 0, 1)); }

}  // namespace

bool ShadowMap::Init(int size) {
    m_size = size;
    m_program = LinkProgram((std::string(kInstancedVertexInputs) + kDepthVertex).c_str(), kDepthFragment);
    if (!m_program) return false;
    m_locLightViewProj = glGetUniformLocation(m_program, "uLightViewProj");
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compared depth texture gives a four-tap soft edge for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float farAway[4] = {1, 1, 1, 1};  // outside the map nothing is in shadow
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farAway);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void ShadowMap::Shutdown() {
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_texture) glDeleteTextures(1, &m_texture);
    if (m_program) glDeleteProgram(m_program);
    m_fbo = m_texture = m_program = 0;
}

void ShadowMap::Fit(const Vector3& eye, const Vector3 corners[4], float reach) {
    Quaternion rot = LightRotation();
    Quaternion inv = rot.inverse();
    float minX = INFINITY, minY = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxY = -INFINITY, maxZ = -INFINITY;
    auto take = [&](const Vector3& world) {
        Vector3 p = inv * world;
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
        minZ = std::min(minZ, p.z); maxZ = std::max(maxZ, p.z);
    };
    for (int i = 0; i < 4; ++i) {
        const Vector3& d = corners[i];
        // Where the edge meets the ground, or as far as the map reaches when it looks above it.
        float t = d.y < -1e-4f ? std::min(-eye.y / d.y, reach) : reach;
        Vector3 p = eye + d * t;
        take(p);
        take(Vector3(p.x, 0, p.z));
    }
    take(Vector3(eye.x, 0, eye.z));
    // A box of a steady size whose corner moves in whole texels: the same caster falls on the
    // same texels from frame to frame.
    float extent = std::max(maxX - minX, maxY - minY) + 4;
    extent = std::ceil(extent / 8) * 8;
    float texel = extent / static_cast<float>(m_size);
    float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    float left = std::floor((cx - extent / 2) / texel) * texel;
    float bottom = std::floor((cy - extent / 2) / texel) * texel;
    // Casters stand up to a few storeys above the ground the camera sees: the box starts well
    // on the sun's side of it.
    Mat4 proj = Mat4::Ortho(left, left + extent, bottom, bottom + extent, minZ - 40, maxZ + 2);
    m_fitted = proj * Mat4::View(Vector3::zero(), rot);
}

void ShadowMap::Begin() {
    m_lightViewProj = m_fitted;
    m_drawn = true;
    glGetIntegerv(GL_VIEWPORT, m_savedViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, m_size, m_size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
#ifdef __EMSCRIPTEN__
    // WebGL has no border colour: the map's outermost texels stay cleared (far away), and a
    // texture that clamps to its edge reads them wherever a point falls outside the map.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, m_size - 2, m_size - 2);
#endif
    glUseProgram(m_program);
    glUniformMatrix4fv(m_locLightViewProj, 1, GL_FALSE, m_lightViewProj.m);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // The casters' far sides go into the map: the lit faces are then well in front of what the
    // map holds, and do not shadow themselves.
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
}

void ShadowMap::End() {
#ifdef __EMSCRIPTEN__
    glDisable(GL_SCISSOR_TEST);
#endif
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
}
