#pragma once
#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Walkable ground for the navigation mesh: a flat rectangle of `size` (x by z; y is unused)
// centred on `center` in the object's space, turned and scaled with the object. The agent and
// voxel settings of the bake come from the first surface of the scene.
class NavMeshSurface : public Component {
public:
    Vector3 center;
    Vector3 size = Vector3(50, 0, 50);
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    NavMeshSettings settings() const;
    static void Describe(TypeBuilder<NavMeshSurface>& t);
};
