#include "engine/scene/EventHook.h"

#include "engine/reflect/TypeRegistry.h"

void EventHook::Invoke() const {
    if (calls.empty() && m_listeners.empty()) return;  // most hooks, most of the time
    // Copies: a call may change the hook's owner.
    auto calls_ = calls;
    auto listeners = m_listeners;
    for (auto& c : calls_) {
        Object* t = c.target.get();
        if (t && c.method) c.method->call(t, c.arg);
    }
    for (auto& l : listeners) l();
}
