#include "game/presentation/FuckingFix.h"

STONEWOOD_COMPONENT(FuckingFix, "FuckingFix");

void FuckingFix::Describe(TypeBuilder<FuckingFix>& t) {
    t.Field("fuckingObject", &FuckingFix::fuckingObject).Required();
    t.Field("onFuckingEventTriggered", &FuckingFix::onFuckingEventTriggered);
    t.State("objectFuckedUp", &FuckingFix::objectFuckedUp);
}

void FuckingFix::Update() {
    if (objectFuckedUp || !fuckingObject) return;
    if (fuckingObject->activeSelf()) return;
    onFuckingEventTriggered.Invoke();
    objectFuckedUp = true;
}
