/*
 * Publishes what a level can set on a primitive. Describe names no base, unlike the widgets, so
 * placement fields such as anchor are not among its fields.
 */
#include "engine/ui/Shape.h"

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Shape, "Shape");

void Shape::Describe(TypeBuilder<Shape>& t) {
    t.Field("mesh", &Shape::mesh).Doc("Which primitive is drawn: box, sphere, cylinder, capsule, cone or disc");
    t.Field("material", &Shape::material).Doc("Material (colour) of the primitive (empty: neutral grey)");
    t.Field("size", &Shape::size).Doc("Size of the primitive along x, y and z, in local units");
    t.Field("center", &Shape::center).Doc("Middle of the primitive, in the object's local space");
}
