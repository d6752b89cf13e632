#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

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

    // Components come from pools by size (see Component.cpp): those made one after another lie
    // side by side, which is what the update passes walk.
    static void* operator new(std::size_t n);
    static void operator delete(void* p, std::size_t n) noexcept;
    static void* operator new(std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
    static void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {
        (void)n;  // the unsized form: clang declares the sized one only with -fsized-deallocation
        ::operator delete(p, a);
    }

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
    // The object's world pose may have changed (its transform, a parent, or being reparented);
    // called only for components that asked their transform (Transform::AddPoseWatcher).
    virtual void OnPoseChanged() {}
    // Level data or the inspector wrote registered fields directly, past any setter.
    virtual void FieldsWritten() {}
    // A component was added to the object.
    virtual void ComponentsChanged() {}

    uint64_t CreationOrder() const { return m_order; }
    bool started() const { return m_started; }

    // Makes a component of class T. A class that keeps the empty Update or LateUpdate (no class
    // from Component down to T declares it) is known to from the start, so the frame loop never
    // lists it for that pass; one that keeps all three trigger handlers is never called for
    // trigger contacts.
    template <class T>
    static std::unique_ptr<T> Create();

    // A dense number for the component's most derived class, given when it is attached to an
    // object (0 before, and for classes beyond the first 65,535): the key of the type tests of
    // ComponentCast, which without one asks dynamic_cast every time.
    uint32_t classId() const { return m_class; }
    static uint16_t ClassIdOf(const std::type_info& t);

private:
    friend class World;
    friend class GameObject;
    // The flags the frame loop reads for every component come first, next to the object's
    // header, so that a pass over scattered components mostly touches one cache line of each.
    // (The flags the passes test are whole bytes; the others share one, so that the class id fits
    // in the same eight bytes.)
    bool m_live = false;  // OnEnable called and not yet OnDisable
    bool m_started = false;
    bool m_noUpdate = false;      // keeps the empty Update
    bool m_noLateUpdate = false;  // keeps the empty LateUpdate
    bool m_enabled : 1 = true;
    bool m_awoken : 1 = false;
    bool m_destroyed : 1 = false;
    bool m_noTriggerHandlers : 1 = false;  // keeps all three empty trigger handlers
    uint16_t m_class = 0;
    GameObject* m_gameObject = nullptr;
    const TypeInfo* m_type = nullptr;
    uint64_t m_order = 0;
};

template <class T>
std::unique_ptr<T> Component::Create() {
    auto made = std::make_unique<T>();
    Component* c = made.get();
    // &T::Update names Component::Update exactly when no class on the way declares its own. A
    // declaration out of reach (private) counts as one.
    if constexpr (requires { &T::Update; })
        if constexpr (std::is_same_v<decltype(&T::Update), void (Component::*)()>) c->m_noUpdate = true;
    if constexpr (requires { &T::LateUpdate; })
        if constexpr (std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) c->m_noLateUpdate = true;
    if constexpr (requires {
                      &T::OnTriggerEnter;
                      &T::OnTriggerStay;
                      &T::OnTriggerExit;
                  })
        if constexpr (std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> &&
                      std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)> &&
                      std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>)
            c->m_noTriggerHandlers = true;
    return made;
}

// dynamic_cast<T*>(c) for components, without its cost on the hot paths: libstdc++ compares
// type names as strings for every failed match. The answer depends only on the component's
// most derived class, so it is worked out once per class (by dynamic_cast itself) and kept in a
// table per T, indexed by the class id: not a T, or a T at this offset from the component.
namespace component_cast {
inline constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN;
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN + 1;
template <class T>
std::vector<std::ptrdiff_t>& Table() {
    static std::vector<std::ptrdiff_t> table;
    return table;
}
template <class T>
T* Slow(Component* c) {
    T* p = dynamic_cast<T*>(c);
    uint32_t id = c->classId();
    if (id == 0) return p;  // not attached yet: no class id to remember it by
    auto& table = Table<T>();
    if (table.size() <= id) table.resize(id + 1, kUnknown);
    table[id] = p ? reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(c) : kNotA;
    return p;
}
}  // namespace component_cast

template <class T>
inline T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const auto& table = component_cast::Table<T>();
        uint32_t id = c->classId();
        if (id < table.size()) {
            std::ptrdiff_t e = table[id];
            if (e == component_cast::kNotA) return nullptr;
            if (e != component_cast::kUnknown) {
                if constexpr (requires { static_cast<T*>(c); })
                    return static_cast<T*>(c);  // the usual case: a class derived from Component
                else
                    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e);
            }
        }
        return component_cast::Slow<T>(c);
    }
}
template <class T>
inline const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}
