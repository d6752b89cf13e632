#pragma once
#include "app/viewer/HitLook.h"
#include "app/viewer/Renderer.h"
#include "app/viewer/WorldLook.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

class World;

// Draws the scene's shapes from the main camera: the ground and the marks on it in layers, the
// models posed from their animators, the player's silhouette through whatever stands in front.
class WorldView {
public:
    void Draw(World& world, Renderer& renderer, int width, int height);
    const Mat4& ViewProj() const { return m_viewProj; }
    const HitLook& hits() const { return m_hits; }

    // Where the window looks from, given the game camera's place and the window's shape. The
    // levels frame their views for a landscape screen: a narrower window steps back along the
    // line of sight (and opens the lens a little), so that it shows most of the width a
    // landscape one shows at the point it looks at, not a close-up of the player alone.
    static void FitToShape(Vector3& eye, const Quaternion& rot, float& fovDeg, float aspect);

private:
    // The game camera moves smoothly on its own; only its cuts (the overview on and off, the
    // first frame) become a short flight from where the view was.
    void Follow(Vector3& eye, Quaternion& rot, float& fov, double clock);

    Mat4 m_viewProj;
    bool m_haveView = false;
    Vector3 m_eye, m_flyEye, m_goalEye;  // shown, flown from, the game camera's last
    Quaternion m_rot, m_flyRot, m_goalRot;
    float m_fov = 60, m_flyFov = 60;
    float m_fly = 1;  // 0 to 1 through a flight
    double m_clock = 0;
    WorldLook m_look;
    HitLook m_hits;
};
