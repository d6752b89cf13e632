#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

// Fires level hooks when the main camera enters this object's trigger volume (every time it
// does), or once when the component starts; an optional second hook follows after a delay.
class CameraEnteredEventTrigger : public Component {
public:
    bool triggerOnStart = false;
    EventHook onCameraEntered;
    float delayedEvent = 0;  // seconds; 0 or less: no second hook
    EventHook onDelayedEvent;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    static void Describe(TypeBuilder<CameraEnteredEventTrigger>& t);

private:
    void DelayedEvent();
};
