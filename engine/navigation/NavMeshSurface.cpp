/*
 * Describes the walkable rectangle and its bake settings to reflection, with ranges taken from the
 * limits of NavMeshSettings. A level check also estimates the grid the ground would need, and
 * settings() copies the fields into the form the bake takes.
 */
#include "engine/navigation/NavMeshSurface.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/scene/Transform.h"

STONEWOOD_COMPONENT(NavMeshSurface, "NavMeshSurface");

void NavMeshSurface::Describe(TypeBuilder<NavMeshSurface>& t) {
    using S = NavMeshSettings;
    t.Field("center", &NavMeshSurface::center).Range(-Mathf::WorldLimit, Mathf::WorldLimit)
        .Doc("Middle of the walkable rectangle, in the object's local space");
    t.Field("size", &NavMeshSurface::size).Range(-Mathf::WorldLimit, Mathf::WorldLimit)
        .Doc("Extent of the walkable rectangle along x and z, in local units (y is not used)");
    t.Field("agentRadius", &NavMeshSurface::agentRadius).Range(0, S::kMaxAgentSize)
        .Doc("How far walkers keep from walls and obstacles, in units");
    t.Field("agentHeight", &NavMeshSurface::agentHeight).Range(S::kMinCell, S::kMaxAgentSize)
        .Doc("Clearance a walker needs overhead, in units");
    t.Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb).Range(0, S::kMaxAgentSize)
        .Doc("Tallest step a walker can climb, in units");
    t.Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope).Range(0, S::kMaxSlope)
        .Doc("Steepest slope that still counts as walkable, in degrees");
    t.Field("cellSize", &NavMeshSurface::cellSize).Range(S::kMinCell, S::kMaxCell)
        .Doc("Horizontal grain of the bake, in units: smaller is finer and slower");
    t.Field("cellHeight", &NavMeshSurface::cellHeight).Range(S::kMinCell, S::kMaxCell)
        .Doc("Vertical grain of the bake, in units");
    // What the bake would refuse, told when the level is checked: this ground alone needs more
    // cells of this size than one bake's grid holds.
    t.Check("cellSize", [](const NavMeshSurface& s) -> std::string {
        // Also true for NaN, and keeps zero out of the divisions below.
        if (!(s.cellSize >= S::kMinCell)) return "";  // reported by its range
        double loX = 0, hiX = 0, loZ = 0, hiZ = 0;
        for (int i = 0; i < 4; ++i) {
            // The two low bits of i pick the corner: bit 0 the side along x, bit 1 the side along
            // z. Corners are taken to world space because a turned or scaled ground covers a
            // different area of the grid.
            Vector3 p = s.transform()->TransformPoint(
                s.center + Vector3((i & 1 ? 0.5f : -0.5f) * s.size.x, 0, (i & 2 ? 0.5f : -0.5f) * s.size.z));
            // The first corner sets all four bounds, since starting from 0 would wrongly include
            // the world origin.
            loX = i ? std::min(loX, double(p.x)) : p.x;
            hiX = i ? std::max(hiX, double(p.x)) : p.x;
            loZ = i ? std::min(loZ, double(p.z)) : p.z;
            hiZ = i ? std::max(hiZ, double(p.z)) : p.z;
        }
        // A ground of 1000 by 1000 units at cell size 0.2 needs 5000 x 5000 = 25000000 cells, over
        // the limit of 16777216, and is reported. Obstacles and other surfaces are not counted
        // here.
        double cellsX = std::ceil((hiX - loX) / s.cellSize), cellsZ = std::ceil((hiZ - loZ) / s.cellSize);
        if (cellsX * cellsZ <= S::kMaxGridCells) return "";
        auto count = [](double n) { return n < 1e15 ? std::to_string(static_cast<long long>(n)) : std::string("too many"); };
        return "the ground is too large for the cell size (" + count(cellsX) + " x " + count(cellsZ) + " cells; at most " +
               count(S::kMaxGridCells) + " in all)";
    });
}

// A field added to NavMeshSettings has to be copied here too, or the bake runs with its default.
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
