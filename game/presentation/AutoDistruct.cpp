/*
 * Schedules the destruction of the component's own object once, in Start, using the delay from the
 * level data.
 */
#include "game/presentation/AutoDistruct.h"

#include "engine/scene/World.h"

STONEWOOD_COMPONENT(AutoDistruct, "AutoDistruct");

void AutoDistruct::Describe(TypeBuilder<AutoDistruct>& t) {
    t.Field("delayedDistroy", &AutoDistruct::delayedDistroy).Doc("Seconds after start until the object is destroyed");
}

void AutoDistruct::Start() { Destroy(gameObject(), delayedDistroy); }
