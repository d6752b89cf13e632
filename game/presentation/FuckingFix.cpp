/*
 * Polls the watched object each frame and invokes the hook when its own active flag is off. The
 * fired flag is set after the calls, so they still see it false, and nothing here clears it again.
 */
#include "game/presentation/FuckingFix.h"

STONEWOOD_COMPONENT(FuckingFix, "FuckingFix");

void FuckingFix::Describe(TypeBuilder<FuckingFix>& t) {
    t.Field("fuckingObject", &FuckingFix::fuckingObject).Required().Doc("The object watched for being switched off");
    t.Field("onFuckingEventTriggered", &FuckingFix::onFuckingEventTriggered)
        .Doc("Calls made once when the watched object is found switched off");
    t.State("objectFuckedUp", &FuckingFix::objectFuckedUp).Doc("The hook has fired");
}

void FuckingFix::Update() {
    if (objectFuckedUp || !fuckingObject) return;
    if (fuckingObject->activeSelf()) return;
    onFuckingEventTriggered.Invoke();
    objectFuckedUp = true;
}
