#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

// Fires a level hook after a delay, at start and/or on request. The class is named after the
// level-data type; its registered step is "ExecuteEvents".
class DelayedEvent : public Component {
public:
    // Schedules one more run of the hook after `_delay` seconds; calls add up.
    void PerformEvent();
    // Fires the hook now.
    void ExecuteEvents();

    void Start() override;

    static void Describe(TypeBuilder<DelayedEvent>& t);

private:
    bool _executeOnStart = false;
    float _delay = 0;
    EventHook _events;
};
