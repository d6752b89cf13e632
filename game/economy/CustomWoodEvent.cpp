/*
 * Polls a backpack's wood and fires a single hook when the count reaches the threshold.
 */
#include "game/economy/CustomWoodEvent.h"

#include "game/economy/BackPack.h"

STONEWOOD_COMPONENT(CustomWoodEvent, "CustomWoodEvent");

void CustomWoodEvent::Describe(TypeBuilder<CustomWoodEvent>& t) {
    t.Field("backPack", &CustomWoodEvent::backPack).Required().Doc("the backpack whose wood is watched");
    t.Field("requiredWoods", &CustomWoodEvent::requiredWoods).Doc("wood the backpack must hold for the hook to fire");
    t.Field("hasRequired", &CustomWoodEvent::hasRequired)
        .Doc("fired once, the first frame the backpack holds the required wood");
    t.State("done", &CustomWoodEvent::done).Doc("the hook has fired; it never fires again");
}

void CustomWoodEvent::Update() {
    // Reaching the amount exactly counts: with requiredWoods at 10, 9 wood keeps waiting and 10
    // fires. Without a backpack the watch simply waits.
    if (done || !backPack || backPack->woods < requiredWoods) return;
    hasRequired.Invoke();
    done = true;
}
