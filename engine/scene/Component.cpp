#include "engine/scene/Component.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"

uint32_t Component::ClassIdOf(const std::type_info& t) {
    // By the address of the type's description: two descriptions of one class (possible across
    // shared libraries) only cost a second id, never a wrong answer.
    static std::unordered_map<const std::type_info*, uint32_t> ids;
    auto [it, added] = ids.try_emplace(&t, static_cast<uint32_t>(ids.size() + 1));
    return it->second;
}

Transform* Component::transform() const { return m_gameObject->transform(); }

World& Component::world() const { return m_gameObject->world(); }

const std::string& Component::TypeName() const {
    static const std::string unknown = "Component";
    return m_type ? m_type->name : unknown;
}

void Component::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    world().RefreshActivation(m_gameObject);
}

void Component::Invoke(const std::string& method, float seconds) { world().Invoke(this, method, seconds); }
void Component::CancelInvoke(const std::string& method) { world().CancelInvoke(this, method); }
void Component::CancelInvoke() { world().CancelInvoke(this, ""); }
bool Component::IsInvoking(const std::string& method) const { return world().IsInvoking(this, method); }

uint64_t Component::StartRoutine(Routine routine) { return world().StartRoutine(this, std::move(routine)); }

uint64_t Component::StartRoutine(const std::string& name) {
    const RoutineInfo* r = m_type ? m_type->FindRoutine(name) : nullptr;
    if (!r) {
        Diag::Error("StartRoutine: " + TypeName() + " has no routine \"" + name + "\"");
        return 0;
    }
    return world().StartRoutine(this, r->start(this));
}

void Component::StopRoutine(uint64_t id) { world().StopRoutine(id); }
void Component::StopAllRoutines() { world().StopRoutines(this); }
