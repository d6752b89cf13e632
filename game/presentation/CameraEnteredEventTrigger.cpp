#include "game/presentation/CameraEnteredEventTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

STONEWOOD_COMPONENT(CameraEnteredEventTrigger, "CameraEnteredEventTrigger");

void CameraEnteredEventTrigger::Describe(TypeBuilder<CameraEnteredEventTrigger>& t) {
    t.Field("triggerOnStart", &CameraEnteredEventTrigger::triggerOnStart);
    t.Field("onCameraEntered", &CameraEnteredEventTrigger::onCameraEntered);
    t.Field("delayedEvent", &CameraEnteredEventTrigger::delayedEvent);
    t.Field("onDelayedEvent", &CameraEnteredEventTrigger::onDelayedEvent);
    t.Method("DelayedEvent", &CameraEnteredEventTrigger::DelayedEvent).Fires("onDelayedEvent");
}

void CameraEnteredEventTrigger::Start() {
    if (!triggerOnStart) return;
    onCameraEntered.Invoke();
    if (delayedEvent > 0) Invoke("DelayedEvent", delayedEvent);
}

void CameraEnteredEventTrigger::OnTriggerEnter(Collider& other) {
    if (other.gameObject()->tag != "MainCamera") return;
    // Scheduled before the hook runs, so a hook that switches this object off keeps it.
    if (delayedEvent > 0) Invoke("DelayedEvent", delayedEvent);
    onCameraEntered.Invoke();
}

void CameraEnteredEventTrigger::DelayedEvent() { onDelayedEvent.Invoke(); }
