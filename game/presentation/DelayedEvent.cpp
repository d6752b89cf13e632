#include "game/presentation/DelayedEvent.h"

STONEWOOD_COMPONENT(DelayedEvent, "DelayedEvent");

void DelayedEvent::Describe(TypeBuilder<DelayedEvent>& t) {
    t.Field("_executeOnStart", &DelayedEvent::_executeOnStart);
    t.Field("_delay", &DelayedEvent::_delay);
    t.Field("_events", &DelayedEvent::_events);
    t.Method("PerformEvent", &DelayedEvent::PerformEvent);
    t.Method("ExecuteEvents", &DelayedEvent::ExecuteEvents).Fires("_events");
}

void DelayedEvent::Start() {
    if (_executeOnStart) Invoke("ExecuteEvents", _delay);
}

void DelayedEvent::PerformEvent() { Invoke("ExecuteEvents", _delay); }

void DelayedEvent::ExecuteEvents() { _events.Invoke(); }
