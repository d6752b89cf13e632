#pragma once
#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Marks a square area of half-width `raidus` around its object and hands out random points in it.
class EscapePoint : public Component {
public:
    float raidus = 0;

    // A random point at the object's height, anywhere in the square (both edges included).
    Vector3 Escapepoint();

    // The editor guide: a sphere of radius `raidus` at the object's position.
    struct GuideSphere {
        Vector3 center;
        float radius = 0;
    };
    GuideSphere Guide() const;

    static void Describe(TypeBuilder<EscapePoint>& t);
};
