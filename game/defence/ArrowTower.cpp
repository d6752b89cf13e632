/*
 * Registers the marker's radius field so a level can store it; nothing here reads it.
 */
#include "game/defence/ArrowTower.h"

STONEWOOD_COMPONENT(ArrowTower, "ArrowTower");

void ArrowTower::Describe(TypeBuilder<ArrowTower>& t) {
    t.Field("_attackRange", &ArrowTower::_attackRange).Doc("radius of the range sphere drawn in the editor, in units");
}
