#pragma once
#include <map>
#include <string>

#include "app/viewer/Mat4.h"
#include "app/viewer/OverlayGeometry.h"
#include "engine/core/Vector3.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/scene/Ref.h"

class World;
class Renderer;
class GameObject;
class Component;

// F1: the navigation mesh, trigger volumes and colliders as wire boxes, the navigation agents'
// paths, the components' editor guides (OverlayGeometry), the AI's task list, and an inspector of
// the selected object: its components with every registered field, read as the state dump reads
// them. Numbers, truth values and enumerations can be changed there, paused or running
// (FieldEdit); each change gives the line that makes it lasting, copied and printed on stderr.
// A click on the ground shows its point and copies it.
class DebugOverlay {
public:
    bool visible = false;
    void DrawWorld(World& world, Renderer& r);
    void DrawPanels(World& world);
    // Selects the visible object under a click: characters before other drawn objects, drawn
    // objects before bare markers, then the nearest to the cursor. False when nothing is there.
    bool Select(World& world, float x, float y, float width, float height, const Mat4& viewProj);

private:
    void DrawField(World& world, GameObject& go, Component& comp, const std::string& name, const Json& value);
    std::string SourceOf(World& world, const std::string& id);

    Ref<GameObject> m_selected;
    std::string m_lastLine;        // the line of the last edit, or its error
    bool m_lastFailed = false;
    bool m_haveGround = false;
    Vector3 m_ground;              // the last ground point clicked
    std::string m_sourcesScene;    // the scene the sources below are of
    std::map<std::string, std::string> m_sources;
    OverlayGeometry m_geometry;  // kept so that its storage is reused from frame to frame
};
