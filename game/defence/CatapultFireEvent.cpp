/*
 * Relays the animation's release event, so the fireball leaves in step with the model's movement;
 * without a linked catapult the event does nothing.
 */
#include "game/defence/CatapultFireEvent.h"

#include "game/defence/Catapult.h"

STONEWOOD_COMPONENT(CatapultFireEvent, "CatapultFireEvent");

void CatapultFireEvent::Describe(TypeBuilder<CatapultFireEvent>& t) {
    t.Field("catapult", &CatapultFireEvent::catapult).Required().Doc("the catapult whose shot the animation releases");
    t.Method("Fire", &CatapultFireEvent::Fire);
}

void CatapultFireEvent::Fire() {
    if (catapult) catapult->Fire();
}
