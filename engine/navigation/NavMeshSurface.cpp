#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/Mathf.h"

STONEWOOD_COMPONENT(NavMeshSurface, "NavMeshSurface");

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& t) {
    using S = NavMeshSettings;
    t.Field("center", &NavMeshSurface::center).Range(-Mathf::WorldLimit, Mathf::WorldLimit);
    t.Field("size", &NavMeshSurface::size).Range(-Mathf::WorldLimit, Mathf::WorldLimit);
    t.Field("agentRadius", &NavMeshSurface::agentRadius).Range(0, S::kMaxAgentSize);
    t.Field("agentHeight", &NavMeshSurface::agentHeight).Range(S::kMinCell, S::kMaxAgentSize);
    t.Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb).Range(0, S::kMaxAgentSize);
    t.Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope).Range(0, S::kMaxSlope);
    t.Field("cellSize", &NavMeshSurface::cellSize).Range(S::kMinCell, S::kMaxCell);
    t.Field("cellHeight", &NavMeshSurface::cellHeight).Range(S::kMinCell, S::kMaxCell);
}

NavMeshSettings NavMeshSurface::settings() const {
    NavMeshSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    return s;
}
