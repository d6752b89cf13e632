/*
 * Start, if its flag is set, and PerformEvent both schedule ExecuteEvents with the same delay, by
 * the name registered in Describe.
 */
#include "game/presentation/DelayedEvent.h"

STONEWOOD_COMPONENT(DelayedEvent, "DelayedEvent");

void DelayedEvent::Describe(TypeBuilder<DelayedEvent>& t) {
    t.Field("_executeOnStart", &DelayedEvent::_executeOnStart).Doc("Schedule the hook as soon as the object starts");
    t.Field("_delay", &DelayedEvent::_delay).Doc("Seconds to wait before the hook fires");
    t.Field("_events", &DelayedEvent::_events).Doc("Calls made after the delay");
    t.Method("PerformEvent", &DelayedEvent::PerformEvent);
    t.Method("ExecuteEvents", &DelayedEvent::ExecuteEvents).Fires("_events");
}

void DelayedEvent::Start() {
    if (_executeOnStart) Invoke("ExecuteEvents", _delay);
}

// With a delay of 2, calls at 0 s and 1 s fire the hook at about 2 s and 3 s.
void DelayedEvent::PerformEvent() { Invoke("ExecuteEvents", _delay); }

void DelayedEvent::ExecuteEvents() { _events.Invoke(); }
