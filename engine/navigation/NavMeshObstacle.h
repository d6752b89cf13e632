#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Marks the solid colliders of its object (and, with `includeChildren`, of its children) as
// obstacles cut out of the navigation mesh when it is baked. Boxes are cut as they are; spheres
// and upright capsules as an eight-sided prism around them; other capsules as their bounds.
class NavMeshObstacle : public Component {
public:
    bool includeChildren = false;

    static void Describe(TypeBuilder<NavMeshObstacle>& t);
};
