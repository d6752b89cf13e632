/*
 * Picks a random point by adding two separate offsets to the object's current x and z. With
 * `raidus` 3 at (10, 0, 5), x falls between 7 and 13 and z between 2 and 8.
 */
#include "game/presentation/EscapePoint.h"

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(EscapePoint, "EscapePoint");

void EscapePoint::Describe(TypeBuilder<EscapePoint>& t) {
    t.Field("raidus", &EscapePoint::raidus).Doc("Half-width of the square area a random point is picked in, in units");
}

Vector3 EscapePoint::Escapepoint() {
    const Vector3 p = transform()->position();
    const float r1 = Random::Range(-raidus, raidus);
    const float r2 = Random::Range(-raidus, raidus);
    return Vector3(p.x + r1, p.y, p.z + r2);
}

EscapePoint::GuideSphere EscapePoint::Guide() const { return GuideSphere{transform()->position(), raidus}; }
