#pragma once
#include "app/viewer/Mat4.h"
#include "app/viewer/OverlayGeometry.h"
#include "engine/scene/Ref.h"

class World;
class Renderer;
class GameObject;

// F1: the navigation mesh, trigger volumes and colliders as wire boxes, the navigation agents'
// paths, the components' editor guides (OverlayGeometry), the AI's task list, and an inspector of
// the selected object: its components with every registered field, read as the state dump reads
// them.
class DebugOverlay {
public:
    bool visible = false;
    void DrawWorld(World& world, Renderer& r);
    void DrawPanels(World& world);
    // Selects the visible object under a click: characters before other drawn objects, drawn
    // objects before bare markers, then the nearest to the cursor. False when nothing is there.
    bool Select(World& world, float x, float y, float width, float height, const Mat4& viewProj);

private:
    Ref<GameObject> m_selected;
    OverlayGeometry m_geometry;  // kept so that its storage is reused from frame to frame
};
