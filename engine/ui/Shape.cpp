#include "engine/ui/Shape.h"

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Shape, "Shape");

void Shape::Describe(TypeBuilder<Shape>& t) {
    t.Field("mesh", &Shape::mesh);
    t.Field("material", &Shape::material);
    t.Field("size", &Shape::size);
    t.Field("center", &Shape::center);
}
