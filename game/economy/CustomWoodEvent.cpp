#include "game/economy/CustomWoodEvent.h"

#include "game/economy/BackPack.h"

STONEWOOD_COMPONENT(CustomWoodEvent, "CustomWoodEvent");

void CustomWoodEvent::Describe(TypeBuilder<CustomWoodEvent>& t) {
    t.Field("backPack", &CustomWoodEvent::backPack).Required();
    t.Field("requiredWoods", &CustomWoodEvent::requiredWoods);
    t.Field("hasRequired", &CustomWoodEvent::hasRequired);
    t.State("done", &CustomWoodEvent::done);
}

void CustomWoodEvent::Update() {
    if (done || !backPack || backPack->woods < requiredWoods) return;
    hasRequired.Invoke();
    done = true;
}
