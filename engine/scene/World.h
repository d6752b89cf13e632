#pragma once
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/reflect/Arg.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SystemOrder.h"
#include "engine/scene/Template.h"


// An engine part that takes part in the frame: physics (fixed steps), navigation (after the
// scheduled work), and anything that must act at the end of a frame or after a scene load.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep(float /*dt*/) {}
    virtual void Navigate(float /*dt*/) {}
    virtual void EndOfFrame() {}
    virtual void SceneLoaded() {}
};

// The engine instance: scene objects, clock, random numbers, scheduling, and the registered
// systems and services. One is current at a time; game code reaches it through the facades
// below (Time, Random, Instantiate, Destroy, Find...).
class World {
public:
    World();
    // A world for building objects out of sight (the level loader builds a level there first and
    // moves it over once it reads cleanly): no systems, and it never becomes the current world.
    struct Staging {};
    explicit World(Staging);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current() { return s_current; }
    static World& Get() { return *s_current; }

    // --- objects ---
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // While one of these is alive, new components wait for Activate() instead of starting their
    // lifecycle at once (the loader sets their fields first).
    struct DeferActivation {
        explicit DeferActivation(World& w) : world(w) { ++world.m_deferActivation; }
        ~DeferActivation() { --world.m_deferActivation; }
        World& world;
    };
    // Runs creation and enable for every component of the object and its children that is due.
    void Activate(GameObject* root);
    // The same for several roots at once (a loaded scene): every creation step of all of them
    // first, then every enabling step.
    void Activate(const std::vector<GameObject*>& roots);
    // Moves every object of a staging world (built there, none activated yet) into this one, in
    // creation order and numbered as if they had been created here.
    void AdoptObjects(World& staging);
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Component* c);
    GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
    // Objects in creation order (including those due to be destroyed at the end of the frame).
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_objects; }
    std::vector<GameObject*> Roots() const;
    size_t LiveObjectCount() const { return m_objects.size(); }
    GameObject* FindWithTag(const std::string& tag) const;
    GameObject* FindById(const std::string& id) const;
    GameObject* FindByName(const std::string& name) const;

    // In creation order. Each type asked for gets an index of its components, kept up to date as
    // components come and go, so a search walks only the components of that type.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : ComponentsOf(TypeSlot<T>(), &IsA<T>))
            if (!c->m_destroyed && (includeInactive || c->gameObject()->activeInHierarchy())) return As<T>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    // The same into a list of the caller's (emptied first), for callers that keep one.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (Component* c : ComponentsOf(TypeSlot<T>(), &IsA<T>))
            if (!c->m_destroyed && (includeInactive || c->gameObject()->activeInHierarchy())) out.push_back(As<T>(c));
    }

    // --- frame ---
    void Step(float dt);
    double time() const { return m_time; }
    float deltaTime() const { return m_deltaTime; }
    uint64_t frameCount() const { return m_frame; }
    static constexpr float kFixedStep = 0.02f;
    static constexpr int kMaxFixedSteps = 8;
    // Delayed calls waiting at once; past it further ones are dropped (a call that schedules
    // itself twice would otherwise double every round).
    static constexpr size_t kMaxDelayedCalls = 1024;
    bool inFixedStep() const { return m_inFixed; }

    // --- scheduling ---
    void Invoke(Component* c, const std::string& method, float seconds);
    void CancelInvoke(Component* c, const std::string& method);  // "" cancels all of c
    bool IsInvoking(const Component* c, const std::string& method) const;
    uint64_t StartRoutine(Component* owner, Routine r);
    void StopRoutine(uint64_t id);
    void StopRoutines(Component* owner);
    // A world that only checks what a load would build (its objects move on or go).
    bool staging() const { return m_staging; }
    size_t PendingCalls() const { return m_calls.size() - m_callsTaken; }
    size_t RunningRoutines() const { return m_routines.size(); }

    // --- named messages ---
    // Calls the method of that name on every component of the object that has one.
    void SendMessage(GameObject* go, const std::string& method, const Arg& arg = {});

    // --- scene loading ---
    // The loader is provided by the level-data layer; it returns false (and reports) on failure.
    std::function<bool(World&, const std::string& scene)> sceneLoader;
    void LoadScene(const std::string& name) { m_pendingScene = name; m_hasPendingScene = true; }
    bool HasPendingSceneLoad() const { return m_hasPendingScene; }
    // Destroys every object that does not survive loads, at once.
    void ClearScene();
    std::string sceneName;
    int sceneBuildIndex = -1;

    // --- systems and services ---
    // Asked many times a frame (input, preferences, services): each answer is kept in a slot of
    // the type asked for, and the slots are emptied whenever a system or service is set.
    template <class T>
    T* GetSystem() const {
        const size_t slot = TypeSlot<T>();
        if (slot < m_systemSlots.size() && m_systemSlots[slot].known) return static_cast<T*>(m_systemSlots[slot].found);
        auto it = m_systemIndex.find(typeid(T));
        T* found = it == m_systemIndex.end() ? nullptr : static_cast<T*>(it->second);
        Remember(m_systemSlots, slot, found);  // as a T*: the void* comes back to the same T*
        return found;
    }
    template <class T>
    T* AddSystem(std::unique_ptr<T> s) {
        T* p = s.get();
        m_systemIndex[typeid(T)] = p;
        m_systems.push_back(std::move(s));
        m_systemSlots.clear();
        return p;
    }
    // Systems every new world gets (physics, navigation, ...), registered at start-up.
    static void RegisterSystemFactory(SystemOrder order, std::function<std::unique_ptr<WorldSystem>(World&)> f);

    template <class T>
    T* GetService() const {
        const size_t slot = TypeSlot<T>();
        if (slot < m_serviceSlots.size() && m_serviceSlots[slot].known) return static_cast<T*>(m_serviceSlots[slot].found);
        auto it = m_services.find(typeid(T));
        T* found = it == m_services.end() ? nullptr : static_cast<T*>(it->second.get());
        Remember(m_serviceSlots, slot, found);
        return found;
    }
    template <class T>
    void SetService(std::shared_ptr<T> s) {
        m_services[typeid(T)] = std::move(s);
        m_serviceSlots.clear();
    }

    RandomGenerator random;
    GameLog log;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct DelayedCall {
        Ref<Component> target;
        Component* raw;
        std::string method;
        double due;
        uint64_t seq;
        bool taken = false;  // run (or running) in this frame's scheduling pass, left until its end
    };
    struct RoutineRecord {
        uint64_t id;
        Ref<Component> owner;
        Component* raw;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
    };

    // --- components by type, for the searches above ---
    using TypeTest = bool (*)(Component*);
    struct TypeIndex {
        TypeTest test = nullptr;
        std::vector<Component*> components;  // creation order, as m_components
    };
    template <class T>
    static bool IsA(Component* c) {
        return ComponentCast<T>(c) != nullptr;
    }
    template <class T>
    static T* As(Component* c) {
        return ComponentCast<T>(c);
    }
    static size_t NextTypeSlot();
    // Systems and services by type (by TypeSlot), as last looked up (see GetSystem).
    struct LookupSlotValue {
        bool known = false;
        void* found = nullptr;
    };
    static void Remember(std::vector<LookupSlotValue>& slots, size_t slot, void* found);
    template <class T>
    static size_t TypeSlot() {
        static const size_t slot = NextTypeSlot();
        return slot;
    }
    const std::vector<Component*>& ComponentsOf(size_t slot, TypeTest test) const;

    void RegisterComponent(Component* c);
    void RefreshActivation(GameObject* root);
    void RefreshActivation(std::span<GameObject* const> roots);
    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void RunStarts();
    void RunFixedSteps(float dt);
    void RunScheduled();
    void ResumeRoutine(RoutineRecord& r);
    bool RoutineReady(const RoutineRecord& r) const;
    void EndFrame();
    void Compact();
    template <class Call>
    void RunPass(std::vector<Component*>& list, bool Component::*idle, const char* what, Call call);

    static World* s_current;
    int m_deferActivation = 0;
    World* m_previous = nullptr;
    bool m_staging = false;

    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_components;  // creation order; null once destroyed
    // The same, less those known to keep the empty Update / LateUpdate: the two per-frame passes
    // walk only these.
    std::vector<Component*> m_updaters;
    std::vector<Component*> m_lateUpdaters;
    std::vector<Component*> m_pendingStart;
    std::vector<Component*> m_startsWaiting;  // the start phase's second list, kept for its room
    bool m_startsDue = false;  // a component went live since the start phase last looked
    mutable std::vector<std::unique_ptr<TypeIndex>> m_typeIndex;  // by TypeSlot
    std::vector<GameObject*> m_pendingDestroy;
    std::vector<Component*> m_pendingComponentDestroy;
    bool m_needsCompact = false;
    // Destroyed since the last compaction, for Compact() to take out of the lists.
    std::vector<Component*> m_deadComponents;
    std::vector<GameObject*> m_deadObjects;
    std::vector<GameObject*> m_trimObjects;  // objects that lost a component but live on

    std::vector<DelayedCall> m_calls;
    size_t m_callsTaken = 0;
    bool m_callsFull = false;  // the bound was hit and said so; said again after it clears
    std::vector<std::unique_ptr<RoutineRecord>> m_routines;
    uint64_t m_nextSeq = 1;
    uint64_t m_nextOrder = 1;

    double m_time = 0;
    double m_fixedTime = 0;
    double m_frameTime = 0;
    float m_deltaTime = 0;
    float m_accumulator = 0;
    uint64_t m_frame = 0;
    bool m_inFixed = false;

    std::string m_pendingScene;
    bool m_hasPendingScene = false;

    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    std::map<std::type_index, WorldSystem*> m_systemIndex;
    std::map<std::type_index, std::shared_ptr<void>> m_services;
    mutable std::vector<LookupSlotValue> m_systemSlots;   // by TypeSlot
    mutable std::vector<LookupSlotValue> m_serviceSlots;  // by TypeSlot
};

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(Attach(Component::Create<T>(), nullptr));
}

// Facades over the current world, in the engine's vocabulary.
namespace Time {
inline float time() { return static_cast<float>(World::Get().time()); }
inline double timeAsDouble() { return World::Get().time(); }
inline float deltaTime() { return World::Get().deltaTime(); }
inline constexpr float fixedDeltaTime = World::kFixedStep;
inline uint64_t frameCount() { return World::Get().frameCount(); }
}  // namespace Time

namespace Random {
inline int Range(int a, int b) { return World::Get().random.Range(a, b); }
inline float Range(float a, float b) { return World::Get().random.Range(a, b); }
inline float value() { return World::Get().random.Value(); }
inline Vector3 insideUnitSphere() { return World::Get().random.InsideUnitSphere(); }
}  // namespace Random

inline void Destroy(GameObject* go, float delay = 0) {
    if (go) World::Get().Destroy(go, delay);
}
inline void Destroy(Component* c) {
    if (c) World::Get().Destroy(c);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Get().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Get().FindObjectsOfType<T>(includeInactive);
}
inline void SendMessage(GameObject* go, const std::string& method, const Arg& arg = {}) {
    if (go) World::Get().SendMessage(go, method, arg);
}
