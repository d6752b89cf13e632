#include "engine/scene/EventHook.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Contained.h"

std::string EventHook::Label() const {
    if (!owner.empty()) return owner;
    return calls.empty() ? std::string("a hook") : "the hook calling \"" + calls.front().text + "\"";
}

void EventHook::Invoke() const {
    if (calls.empty() && m_listeners.empty()) return;  // most hooks, most of the time
    if (!m_running.state) m_running.state = std::make_shared<State>(State{false, Label()});
    std::shared_ptr<State> state = m_running.state;
    if (state->running) {
        Contained::Line(state->label + ": called again while it runs; that call is refused");
        return;
    }
    state->running = true;
    // Copies: a call may change the hook's owner, or destroy it.
    auto calls_ = calls;
    auto listeners = m_listeners;
    const std::string& label = state->label;
    for (auto& c : calls_) {
        Object* t = c.target.get();
        if (!t || !c.method) continue;
        try {
            c.method->call(t, c.arg);
        } catch (...) {
            Contained::Line(label + ": call \"" + c.text + "\" failed: " +
                            Contained::What(std::current_exception()));
        }
    }
    for (auto& l : listeners) {
        try {
            l();
        } catch (...) {
            Contained::Line(label + ": a listener failed: " + Contained::What(std::current_exception()));
        }
    }
    state->running = false;
}
