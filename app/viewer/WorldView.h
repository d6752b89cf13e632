#pragma once
#include "app/viewer/Renderer.h"
#include "app/viewer/WorldLook.h"

class World;

// Draws the scene's shapes from the main camera: the ground and the marks on it in layers, the
// models posed from their animators, the player's silhouette through whatever stands in front.
class WorldView {
public:
    void Draw(World& world, Renderer& renderer, int width, int height);
    const Mat4& ViewProj() const { return m_viewProj; }

private:
    Mat4 m_viewProj;
    WorldLook m_look;
};
