/*
 * Holds the components of a scene object and answers questions that depend on its parents.
 * AddComponent hands a new component to Attach, which gives it its identity before the siblings
 * and then the world hear of it. Active state and path are worked out by climbing the transforms
 * on each call, so reparenting leaves nothing stale here.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"

GameObject::~GameObject() {
    m_components.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (!t->gameObject()->m_activeSelf) return false;
    // The climb tests the active flag of the object and its ancestors, but only the object's own
    // life.
    return m_life != Life::Dead;
}

void GameObject::SetActive(bool on) {
    if (m_activeSelf == on) return;
    m_activeSelf = on;
    m_world->RefreshActivation(this);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    raw->m_gameObject = this;
    raw->m_class = Component::ClassIdOf(typeid(*raw));
    raw->m_type = type ? type : TypeRegistry::Get().Find(std::type_index(typeid(*raw)));
    // Listed in the same step as m_components, which keeps both in one order.
    if (!raw->m_noTriggerHandlers) m_triggerListeners.push_back(raw);
    m_components.push_back(std::move(c));
    // Which contacts of the object anyone hears may have changed with it.
    for (auto& other : m_components)
        if (other.get() != raw) other->ComponentsChanged();
    m_world->RegisterComponent(raw);
    m_world->RefreshActivation(this);
    return raw;
}

bool GameObject::TriggersAmongThemselvesUnheard() const {
    if (m_triggerListeners.empty()) return false;
    // One listener without a type, or with void as partner, may heed any object, so the answer
    // must be no.
    for (const Component* c : m_triggerListeners)
        if (!c->type() || c->type()->triggerPartner == std::type_index(typeid(void))) return false;
    const TypeRegistry& registry = TypeRegistry::Get();
    for (auto& c : m_components)
        if (!c->m_destroyed && c->type() && registry.IsTriggerPartner(c->type())) return false;
    return true;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Diag::Error("AddComponent: " + type.name + " is not a component type");
        return nullptr;
    }
    return Attach(type.create(), &type);
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : m_components)
        if (!c->m_destroyed && c->type() && c->type()->IsA(&type)) return c.get();
    return nullptr;
}

std::string GameObject::Path() const {
    std::string p = name;
    // Built from the leaf up: "C", then "B/C", then "A/B/C".
    for (const Transform* t = m_transform.parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
    return p;
}
