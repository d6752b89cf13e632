#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Arg.h"
#include "engine/scene/Ref.h"

struct MethodInfo;

// One bound call of a hook: a registered method of a component or scene object, with an
// optional constant argument.
struct HookCall {
    Ref<Object> target;
    const MethodInfo* method = nullptr;
    Arg arg;
    std::string text;  // as written in the level data, "#id:Type.Method"
};

// An ordered list of parameterless callbacks bound from level data. Empty or unconfigured does
// nothing; runs synchronously inside the step that fires it. A call whose target is gone is
// skipped. A call that fails ends alone (one error line); a hook that is called again while it is
// still running refuses that call (one error line), so a hook that ends up calling itself stops.
class EventHook {
public:
    std::vector<HookCall> calls;
    std::string owner;  // where level data bound it ("file: objects[0] > components[1] > onClick"), for error lines
    void Invoke() const;
    void AddListener(std::function<void()> f) { m_listeners.push_back(std::move(f)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    bool empty() const { return calls.empty() && m_listeners.empty(); }
    size_t size() const { return calls.size() + m_listeners.size(); }

private:
    // Whether an Invoke of this hook is under way, and its name for error lines (made at the first
    // Invoke). Shared with that Invoke, which may outlive the hook (a call can destroy the hook's
    // owner); a copy of a hook is not running.
    struct State {
        bool running = false;
        std::string label;
        // The calls as last run, shared with the Invoke running them; taken again only once
        // `calls` no longer reads the same.
        std::shared_ptr<const std::vector<HookCall>> calls;
    };
    struct Running {
        std::shared_ptr<State> state;
        Running() = default;
        Running(const Running&) {}
        Running& operator=(const Running&) { return *this; }
    };
    std::string Label() const;

    std::vector<std::function<void()>> m_listeners;
    mutable Running m_running;
};
