#pragma once
#include <functional>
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
// skipped.
class EventHook {
public:
    std::vector<HookCall> calls;
    void Invoke() const;
    void AddListener(std::function<void()> f) { m_listeners.push_back(std::move(f)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    bool empty() const { return calls.empty() && m_listeners.empty(); }
    size_t size() const { return calls.size() + m_listeners.size(); }

private:
    std::vector<std::function<void()>> m_listeners;
};
