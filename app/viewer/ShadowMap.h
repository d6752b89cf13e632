#pragma once
#include "app/viewer/Mat4.h"

// The sun's depth picture of the shadow casters, in a square depth texture.
//
// The light's box is fitted each frame to the stretch of ground the camera sees, so the texels
// are spent where the player looks; it moves in whole texels, so that edges do not crawl as the
// camera follows the player.
class ShadowMap {
public:
    bool Init(int size);
    void Shutdown();
    // Fits the light's box to what a camera at `eye` sees through the view-space corner
    // directions `corners` (its frustum's edges), out to `reach` along each.
    void Fit(const Vector3& eye, const Vector3 corners[4], float reach);
    // Renders into the map with the depth program bound, from the box last fitted; End gives
    // the screen back.
    void Begin();
    void End();
    // World to light clip space of the map as last drawn, for the lookups of the receivers.
    const Mat4& LightViewProj() const { return m_lightViewProj; }
    bool drawn() const { return m_drawn; }
    // World to light clip space of the box last fitted, which the next Begin draws.
    const Mat4& Fitted() const { return m_fitted; }
    unsigned texture() const { return m_texture; }

private:
    unsigned m_fbo = 0, m_texture = 0, m_program = 0;
    int m_locLightViewProj = -1;
    int m_size = 0;
    int m_savedViewport[4] = {0, 0, 0, 0};
    Mat4 m_fitted, m_lightViewProj;
    bool m_drawn = false;
};
