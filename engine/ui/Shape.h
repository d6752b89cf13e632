#pragma once
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/reflect/Enum.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"
#include "engine/ui/Material.h"

template <class T>
class TypeBuilder;

enum class PrimitiveMesh { Box = 0, Sphere = 1, Cylinder = 2, Capsule = 3, Cone = 4, Disc = 5 };
STONEWOOD_ENUM(PrimitiveMesh, {"box", 0}, {"sphere", 1}, {"cylinder", 2}, {"capsule", 3}, {"cone", 4}, {"disc", 5})

// Draws its scene object as a primitive with a material. The primitive fills a unit cube
// (a unit-diameter sphere, a cylinder and capsule of height 1 along Y, a cone pointing up, a disc
// in the XZ plane), scaled by `size` and the transform, centred at `center`. Headless it is data.
class Shape : public Component {
public:
    static void Describe(TypeBuilder<Shape>& t);

    PrimitiveMesh mesh = PrimitiveMesh::Box;
    AssetRef<Material> material;   // may be swapped at runtime (troops take their owner's colour)
    Vector3 size = Vector3::one();
    Vector3 center = Vector3::zero();

    void SetMaterial(AssetRef<Material> m) { material = std::move(m); }
    // The colour to draw: the material's, or a neutral grey without one.
    Color color() const { return material ? material->color : Color{0.8f, 0.8f, 0.8f, 1}; }
};
