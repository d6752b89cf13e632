/*
 * Start and OnTriggerEnter both lead to the same two hooks: the first fires at once, and the
 * second is scheduled through Invoke under the name DelayedEvent. That string has to match the
 * name registered in Describe.
 */
#include "game/presentation/CameraEnteredEventTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

STONEWOOD_COMPONENT(CameraEnteredEventTrigger, "CameraEnteredEventTrigger");

void CameraEnteredEventTrigger::Describe(TypeBuilder<CameraEnteredEventTrigger>& t) {
    t.Field("triggerOnStart", &CameraEnteredEventTrigger::triggerOnStart)
        .Doc("Fire the hooks as soon as the object starts, without waiting for the camera");
    t.Field("onCameraEntered", &CameraEnteredEventTrigger::onCameraEntered)
        .Doc("Calls made when the main camera enters this trigger");
    t.Field("delayedEvent", &CameraEnteredEventTrigger::delayedEvent)
        .Doc("Seconds until the second hook fires (0 or less: no second hook)");
    t.Field("onDelayedEvent", &CameraEnteredEventTrigger::onDelayedEvent)
        .Doc("Calls made that many seconds after the camera entered");
    t.Method("DelayedEvent", &CameraEnteredEventTrigger::DelayedEvent).Fires("onDelayedEvent");
}

void CameraEnteredEventTrigger::Start() {
    // Nothing records that the hooks fired here, so a camera that enters the trigger later fires
    // them again.
    if (!triggerOnStart) return;
    onCameraEntered.Invoke();
    if (delayedEvent > 0) Invoke("DelayedEvent", delayedEvent);
}

void CameraEnteredEventTrigger::OnTriggerEnter(Collider& other) {
    // The match is by tag alone: a collider whose object is tagged MainCamera counts, and others
    // are ignored.
    if (other.gameObject()->tag != "MainCamera") return;
    // Scheduled before the hook runs, so a hook that switches this object off keeps it.
    if (delayedEvent > 0) Invoke("DelayedEvent", delayedEvent);
    onCameraEntered.Invoke();
}

void CameraEnteredEventTrigger::DelayedEvent() { onDelayedEvent.Invoke(); }
