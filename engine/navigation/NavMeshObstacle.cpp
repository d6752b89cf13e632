/*
 * Registers the obstacle component and describes its one setting, which is read when bake input is
 * collected.
 */
#include "engine/navigation/NavMeshObstacle.h"

STONEWOOD_COMPONENT(NavMeshObstacle, "NavMeshObstacle");

void NavMeshObstacle::Describe(TypeBuilder<NavMeshObstacle>& t) {
    t.Field("includeChildren", &NavMeshObstacle::includeChildren)
        .Doc("Also cut the solid colliders of child objects out of the navigation mesh");
}
