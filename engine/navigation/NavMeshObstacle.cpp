#include "engine/navigation/NavMeshObstacle.h"

STONEWOOD_COMPONENT(NavMeshObstacle, "NavMeshObstacle");

void NavMeshObstacle::Describe(TypeBuilder<NavMeshObstacle>& t) {
    t.Field("includeChildren", &NavMeshObstacle::includeChildren);
}
