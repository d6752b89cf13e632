#pragma once
#include "app/viewer/Renderer.h"

class World;

// Draws the scene's shapes from the main camera, with ground, blob shadows and the animators'
// visible feedback (bob, swing, dance, shake, the catapult's arm).
class WorldView {
public:
    void Draw(World& world, Renderer& renderer, int width, int height);
    const Mat4& ViewProj() const { return m_viewProj; }

private:
    Mat4 m_viewProj;
};
