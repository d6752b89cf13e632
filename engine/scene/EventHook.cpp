#include "engine/scene/EventHook.h"

#include <cstring>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Contained.h"

namespace {
// Whether running `a` would do exactly what running `b` does: the same method on the same live
// target (or on none), with the same argument to the bit, and the same text for error lines.
bool SameHookArg(const Arg& a, const Arg& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) return std::memcmp(f, std::get_if<float>(&b), sizeof(float)) == 0;
    return a == b;
}

bool SameHookCalls(const std::vector<HookCall>& a, const std::vector<HookCall>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].method != b[i].method || !(a[i].target == b[i].target) || !SameHookArg(a[i].arg, b[i].arg) ||
            a[i].text != b[i].text)
            return false;
    return true;
}
}  // namespace

std::string EventHook::Label() const {
    if (!owner.empty()) return owner;
    return calls.empty() ? std::string("a hook") : "the hook calling \"" + calls.front().text + "\"";
}

void EventHook::Invoke() const {
    if (calls.empty() && m_listeners.empty()) return;  // most hooks, most of the time
    if (!m_running.state) m_running.state = std::make_shared<State>(State{false, Label(), nullptr});
    std::shared_ptr<State> state = m_running.state;
    if (state->running) {
        Contained::Line(state->label + ": called again while it runs; that call is refused");
        return;
    }
    state->running = true;
    // Copies: a call may change the hook's owner, or destroy it. The copy of the calls is kept
    // for the next time, which mostly finds them as they were.
    if (!state->calls || !SameHookCalls(*state->calls, calls)) state->calls = std::make_shared<const std::vector<HookCall>>(calls);
    const std::shared_ptr<const std::vector<HookCall>> calls_ = state->calls;
    auto listeners = m_listeners;
    const std::string& label = state->label;
    for (auto& c : *calls_) {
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
