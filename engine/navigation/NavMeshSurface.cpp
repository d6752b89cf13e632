#include "engine/navigation/NavMeshSurface.h"

STONEWOOD_COMPONENT(NavMeshSurface, "NavMeshSurface");

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& t) {
    t.Field("center", &NavMeshSurface::center);
    t.Field("size", &NavMeshSurface::size);
    t.Field("agentRadius", &NavMeshSurface::agentRadius).Min(0);
    t.Field("agentHeight", &NavMeshSurface::agentHeight).Min(0.01);
    t.Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb).Min(0);
    t.Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope).Range(0, 90);
    t.Field("cellSize", &NavMeshSurface::cellSize).Min(0.01);
    t.Field("cellHeight", &NavMeshSurface::cellHeight).Min(0.01);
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
