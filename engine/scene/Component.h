#pragma once
#include <cstdint>
#include <string>

#include "engine/reflect/Arg.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"

class GameObject;
class Transform;
class Collider;
class Routine;
class World;
struct TypeInfo;

// A component on a scene object. The engine calls its entry points in the frame order:
// creation (Awake), enable, start, update, late update, disable, destroy, and trigger contacts.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    World& world() const;
    const TypeInfo* type() const { return m_type; }
    const std::string& TypeName() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return m_live; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Delayed call of a registered method of this component, by name.
    void Invoke(const std::string& method, float seconds);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // Timed routines, stopped when the object is deactivated or the component destroyed.
    uint64_t StartRoutine(Routine routine);
    uint64_t StartRoutine(const std::string& name);
    void StopRoutine(uint64_t id);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults do nothing and tell the frame loop so: a component that keeps them is called
    // once and then left out of the update (or late update) pass. An override therefore never
    // calls Component::Update() or Component::LateUpdate().
    virtual void Update() { m_noUpdate = true; }
    virtual void LateUpdate() { m_noLateUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    uint64_t CreationOrder() const { return m_order; }
    bool started() const { return m_started; }

private:
    friend class World;
    friend class GameObject;
    // The flags the frame loop reads for every component come first, next to the object's
    // header, so that a pass over scattered components mostly touches one cache line of each.
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false;  // OnEnable called and not yet OnDisable
    bool m_started = false;
    bool m_destroyed = false;
    bool m_noUpdate = false;      // keeps the empty Update
    bool m_noLateUpdate = false;  // keeps the empty LateUpdate
    GameObject* m_gameObject = nullptr;
    const TypeInfo* m_type = nullptr;
    uint64_t m_order = 0;
};
