#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

struct TypeInfo;

class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    std::string id;  // level-data id (unique per file; instantiated copies get a suffix)

    World& world() const { return *m_world; }
    Transform* transform() { return &m_transform; }
    const Transform* transform() const { return &m_transform; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool on);
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T>
    T* AddComponent();
    // Null when the type has no create function, so a type that comes from data needs its result
    // checked.
    Component* AddComponent(const TypeInfo& type);

    // With several matches the one attached first wins.
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* p = ComponentCast<T>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (auto* p = ComponentCast<T>(c.get())) out.push_back(p);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    Component* GetComponent(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
    // The attached components (destroyed ones until they are freed) with a trigger handler of
    // their own, in component order: the others need not be told of trigger contacts.
    const std::vector<Component*>& TriggerListeners() const { return m_triggerListeners; }
    bool HearsTriggers() const { return !m_triggerListeners.empty(); }
    // The object has trigger listeners, every one of them heeds only objects carrying a certain
    // type (TypeBuilder::HearsTriggersOnlyFrom), and it carries none of those types itself: a
    // contact between two such objects tells nobody anything.
    bool TriggersAmongThemselvesUnheard() const;

    // Path from the root, "Player/Sensor".
    std::string Path() const;
    // The object's end of life: alive, destruction due at a game time (Destroy with a delay, or
    // due at the end of this frame), dead (torn down, waiting to be freed).
    enum class Life : uint8_t { Alive, DestroyDue, Dead };
    Life life() const { return m_life; }
    // True from the moment a destruction is asked for, and still once the object is dead.
    bool IsDestroying() const { return m_life != Life::Alive; }
    bool dontDestroyOnLoad = false;

private:
    friend class World;
    friend class Transform;
    // Members are built in declaration order, so the transform gets `this` while m_world is still
    // unset and must not use the world in its constructor.
    explicit GameObject(World* w) : m_transform(this), m_world(w) {}
    Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type);

    Transform m_transform;
    World* m_world;
    bool m_activeSelf = true;
    Life m_life = Life::Alive;
    double m_destroyAt = 0;  // game time the destruction is due; meaningful while DestroyDue
    uint64_t m_order = 0;
    // Plain pointers that own nothing: an entry has to leave before its component is freed.
    std::vector<Component*> m_triggerListeners;  // kept with m_components, in its order
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // Each child makes this test again, so one inactive child hides its whole subtree while its
    // siblings are still searched.
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    // Depth first: this object, then the first child with everything below it, then the next
    // child.
    if (auto* c = GetComponent<T>()) return c;
    for (Transform* child : m_transform.Children())
        if (auto* c = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto* c : GetComponents<T>()) out.push_back(c);
    for (Transform* child : m_transform.Children())
        for (auto* c : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
