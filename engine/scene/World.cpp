/*
 * Owns a world's objects, systems, delayed calls and routines, and drives them through a frame.
 * Step runs waiting Starts, fixed steps, updates, due calls and routines, navigation, late updates
 * and then the end-of-frame work. A new component enters the lists through RegisterComponent, goes
 * live in RefreshActivation and gets Start from RunStarts before its first update. Removal has two
 * stages: the destroy functions run the handlers and mark things dead, and Compact later takes
 * them out of the lists and frees them. The object and component lists stay sorted by m_order, a
 * counter that only rises, and Compact's binary searches depend on that.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Contained.h"

World* World::s_current = nullptr;

namespace {
struct SystemFactory {
    SystemOrder order;
    std::function<std::unique_ptr<WorldSystem>(World&)> make;
};
// A static inside the function is built on first use, so a registration made during static
// initialisation finds the list ready.
std::vector<SystemFactory>& Factories() {
    static std::vector<SystemFactory> f;
    return f;
}
}  // namespace

void World::RegisterSystemFactory(SystemOrder order, std::function<std::unique_ptr<WorldSystem>(World&)> f) {
    auto& all = Factories();
    all.push_back({order, std::move(f)});
    // Stable, so factories with the same order keep their order of registration. Worlds already
    // built are not given the new system.
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.order < b.order; });
}

World::World() {
    m_previous = s_current;
    // Set before the factories run, so a system that asks for the current world while being built
    // gets this one.
    s_current = this;
    log.clock = [this] { return m_time; };
    for (auto& f : Factories()) {
        auto sys = f.make(*this);
        if (!sys) continue;
        WorldSystem* raw = sys.get();
        // Keyed by the dynamic type: a second system of the same class would take over the index
        // entry, while both stay in m_systems.
        m_systemIndex[typeid(*raw)] = raw;
        m_systems.push_back(std::move(sys));
        // Answers remembered so far were worked out without this system, so they are dropped.
        m_systemSlots.clear();
    }
}

// A staging world gets no systems and does not become the current world, so its destructor leaves
// s_current alone too.
World::World(Staging) : m_staging(true) { log.clock = [this] { return m_time; }; }

World::~World() {
    // Tear the scene down with the usual notifications, survivors included.
    for (auto& o : m_objects) o->dontDestroyOnLoad = false;
    // Goes first, while the systems still exist, because the OnDisable and OnDestroy handlers run
    // in here. A coroutine handle does not free its frame by itself, hence the explicit destroy of
    // the routines left over.
    ClearScene();
    for (auto& r : m_routines)
        if (r->handle) r->handle.destroy();
    m_routines.clear();
    m_systems.clear();
    if (!m_staging) s_current = m_previous;
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(this));
    go->name = name;
    // Objects and components draw from the same counter, so appending here keeps m_objects sorted
    // by m_order.
    go->m_order = m_nextOrder++;
    GameObject* raw = go.get();
    m_objects.push_back(std::move(go));
    // Passing false for keepWorld leaves the local values alone, so the new object sits at its
    // parent's pose.
    if (parent) raw->transform()->SetParent(parent, false);
    return raw;
}

void World::AdoptObjects(World& staging) {
    // Objects and components share one creation counter: take them over in the order they were
    // made, so that searches and passes meet them as if built here.
    struct Made {
        uint64_t order;
        GameObject* go;
        Component* c;
    };
    // In each entry either go or c is set, never both; the last loop tells them apart by that.
    std::vector<Made> made;
    for (auto& o : staging.m_objects) {
        made.push_back({o->m_order, o.get(), nullptr});
        for (auto& c : o->m_components) made.push_back({c->m_order, nullptr, c.get()});
    }
    std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.order < b.order; });
    for (auto& o : staging.m_objects) {
        o->m_world = this;
        m_objects.push_back(std::move(o));
    }
    // The moves above left null pointers in this list, and the staging world's teardown would
    // follow them. The lists below hold raw pointers to components that now belong to this world.
    staging.m_objects.clear();
    staging.m_components.clear();
    staging.m_updaters.clear();
    staging.m_lateUpdaters.clear();
    staging.m_pendingStart.clear();
    staging.m_typeIndex.clear();
    // Renumbers in the old order: staging numbers 0, 1, 2 become 50, 51, 52 if this world's
    // counter stands at 50. RegisterComponent takes the number for a component itself.
    for (const Made& m : made) {
        if (m.go) m.go->m_order = m_nextOrder++;
        else RegisterComponent(m.c);
    }
}

// The counter is shared by all worlds, so a slot number means the same in each of them; the
// per-world vectors grow when a higher slot is first used.
size_t World::NextTypeSlot() {
    static size_t next = 0;
    return next++;
}

void World::Remember(std::vector<LookupSlotValue>& slots, size_t slot, void* found) {
    if (slot >= slots.size()) slots.resize(slot + 1);
    // The flag says that the slot has been answered, so a null result is remembered as well.
    slots[slot] = {true, found};
}

// Scans all components the first time a slot is asked for; after that RegisterComponent and
// Compact keep the list current. The test is stored on that first call only, so a slot must always
// come with the same test. Destroyed components stay in the list until Compact, and the caller has
// to expect them.
const std::vector<Component*>& World::ComponentsOf(size_t slot, TypeTest test) const {
    if (slot >= m_typeIndex.size()) m_typeIndex.resize(slot + 1);
    auto& index = m_typeIndex[slot];
    if (!index) {
        index = std::make_unique<TypeIndex>();
        index->test = test;
        for (Component* c : m_components)
            if (test(c)) index->components.push_back(c);
    }
    return index->components;
}

void World::RegisterComponent(Component* c) {
    // The number is taken before the component joins any list. As it is the highest so far,
    // appending keeps every list in creation order, which RemoveSorted needs.
    c->m_order = m_nextOrder++;
    m_components.push_back(c);
    for (auto& index : m_typeIndex)
        if (index && index->test(c)) index->components.push_back(c);
    if (!c->m_noUpdate) m_updaters.push_back(c);
    if (!c->m_noLateUpdate) m_lateUpdaters.push_back(c);
    m_pendingStart.push_back(c);
}

// Lists a parent before its children, depth first. Callers work on this copy, so handlers may
// change the hierarchy meanwhile.
void World::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->Children()) CollectSubtree(child->gameObject(), out);
}

void World::Activate(GameObject* root) {
    if (root) RefreshActivation(root);
}

void World::Activate(const std::vector<GameObject*>& roots) { RefreshActivation(std::span<GameObject* const>(roots)); }

void World::RefreshActivation(GameObject* root) {
    if (!root) return;
    RefreshActivation(std::span<GameObject* const>(&root, 1));
}

void World::RefreshActivation(std::span<GameObject* const> roots) {
    // While activation is deferred nothing is remembered for later: whoever defers must call
    // Activate on the finished objects afterwards.
    if (m_deferActivation > 0) return;
    std::vector<GameObject*> objs;
    for (GameObject* root : roots)
        if (root && root->m_life != GameObject::Life::Dead) CollectSubtree(root, objs);
    // Collected before any handler runs, so a component added by an Awake below is not in this
    // list.
    std::vector<Component*> comps;
    for (GameObject* o : objs)
        for (auto& c : o->m_components) comps.push_back(c.get());
    // Every creation step first, then every enabling step.
    for (Component* c : comps) {
        // Tested again for each component, since an earlier Awake may have destroyed it or
        // switched its object off. m_enabled is not asked: a disabled component on an active
        // object still gets Awake.
        if (!c->m_destroyed && !c->m_awoken && c->m_gameObject->activeInHierarchy()) {
            // Set before the call, so a refresh started from inside Awake does not run it a second
            // time.
            c->m_awoken = true;
            RunContained(c, "Awake", [c] { c->Awake(); });
        }
    }
    for (Component* c : comps) {
        if (c->m_destroyed) continue;
        bool active = c->m_gameObject->activeInHierarchy();
        bool should = c->m_enabled && c->m_awoken && active;
        if (should && !c->m_live) {
            // Also set before the call, against a nested refresh. m_startsDue makes the next
            // RunStarts look through the waiting components.
            c->m_live = true;
            m_startsDue = true;
            RunContained(c, "OnEnable", [c] { c->OnEnable(); });
        } else if (!should && c->m_live) {
            c->m_live = false;
            RunContained(c, "OnDisable", [c] { c->OnDisable(); });
        }
        // Routines end when the object becomes inactive; disabling only the component leaves them
        // running.
        if (!active) StopRoutines(c);
    }
}

void World::Destroy(GameObject* go, float delay) {
    if (!go || go->m_life == GameObject::Life::Dead) return;
    // A negative delay counts as none, and the object then goes in the next EndFrame. A repeated
    // request can only bring the time forward: with 13 already set, a request for 12 replaces it
    // and one for 16 is ignored.
    double due = m_time + std::max(0.0f, delay);
    if (go->m_life == GameObject::Life::DestroyDue) {
        if (go->m_destroyAt <= due) return;  // already due earlier
    } else {
        m_pendingDestroy.push_back(go);
        go->m_life = GameObject::Life::DestroyDue;
    }
    go->m_destroyAt = due;
}

void World::Destroy(Component* c) {
    if (!c || c->m_destroyed) return;
    // Components wait for EndFrame as well, without a delay. The search keeps one from being
    // queued twice.
    if (std::find(m_pendingComponentDestroy.begin(), m_pendingComponentDestroy.end(), c) ==
        m_pendingComponentDestroy.end())
        m_pendingComponentDestroy.push_back(c);
}

// Destroys a whole subtree at once: every OnDisable first, then every OnDestroy, so that no
// OnDestroy here meets a component of the subtree that is still live. The memory stays until
// Compact.
void World::DestroyNow(GameObject* go) {
    if (go->m_life == GameObject::Life::Dead) return;
    std::vector<GameObject*> objs;
    CollectSubtree(go, objs);
    for (GameObject* o : objs) o->m_life = GameObject::Life::Dead;  // no more activation or scheduling
    m_deadObjects.insert(m_deadObjects.end(), objs.begin(), objs.end());
    for (GameObject* o : objs)
        for (auto& c : o->m_components)
            if (c->m_live) {
                c->m_live = false;
                RunContained(c.get(), "OnDisable", [&c] { c->OnDisable(); });
            }
    for (GameObject* o : objs)
        for (auto& c : o->m_components) {
            if (c->m_destroyed) continue;
            // OnDestroy is the counterpart of Awake: a component that never awoke is marked
            // destroyed without hearing of it.
            if (c->m_awoken) RunContained(c.get(), "OnDestroy", [&c] { c->OnDestroy(); });
            c->m_destroyed = true;
            m_deadComponents.push_back(c.get());
            StopRoutines(c.get());
            // An empty method name cancels every delayed call of the component.
            CancelInvoke(c.get(), "");
        }
    // Only the root is unlinked: a surviving parent must not keep a child that Compact will free,
    // while the objects below go together with the root.
    go->transform()->Unlink();
    m_needsCompact = true;
}

void World::DestroyComponentNow(Component* c) {
    if (c->m_destroyed) return;
    if (c->m_live) {
        c->m_live = false;
        RunContained(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->m_awoken) RunContained(c, "OnDestroy", [c] { c->OnDestroy(); });
    c->m_destroyed = true;
    // Which contacts of the object anyone hears may have changed with it (as when one is added).
    for (auto& other : c->m_gameObject->m_components)
        if (!other->m_destroyed) other->ComponentsChanged();
    m_deadComponents.push_back(c);
    // The object lives on, so Compact has to take this component out of the object's own list.
    m_trimObjects.push_back(c->m_gameObject);
    StopRoutines(c);
    CancelInvoke(c, "");
    m_needsCompact = true;
}

namespace {
// Removes `dead` (sorted by creation order) from `list` (also in creation order, as every list of
// the world is), finding each by binary search: only the few dead entries and about log n others
// are looked at, not every scattered component or object of the scene.
template <class T, class Ptr, class Order>
void RemoveSorted(std::vector<Ptr>& list, const std::vector<T*>& dead, Order order) {
    // write is where the next survivor goes, and list.size() means that nothing has been removed
    // yet. next is the first entry not yet dealt with. For orders 1 2 3 4 5 with 2 and 4 dead: 2
    // sets write to 1, 4 moves 3 down to index 1, the tail moves 5 to index 2, and the list is cut
    // to three.
    size_t write = list.size(), next = 0;
    for (T* d : dead) {
        auto it = std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(next), list.end(), order(d),
                                   [&](const Ptr& p, uint64_t o) { return order(p) < o; });
        // The dead are sorted too, so if this one lies past the end, the rest do as well.
        if (it == list.end()) break;
        // A dead component need not be in every list, for instance when it has no update; the
        // search then stops at a neighbour, which must stay.
        if (&**it != d) continue;
        size_t at = static_cast<size_t>(it - list.begin());
        if (write == list.size()) {
            write = at;
        } else {
            for (size_t r = next; r < at; ++r) list[write++] = std::move(list[r]);
        }
        next = at + 1;
    }
    if (write == list.size()) return;
    for (size_t r = next; r < list.size(); ++r) list[write++] = std::move(list[r]);
    // Where the list owns its entries, a dead one is freed when a survivor is moved over it or
    // when it is cut off here.
    list.resize(write);
}
}  // namespace

// Works from the lists inward to the owners: RemoveSorted reads m_order of the dead components, so
// they must leave all lists before anything is freed. Dead objects come last because they take
// their components with them.
void World::Compact() {
    if (!m_needsCompact) return;
    m_needsCompact = false;
    auto order = [](const auto& p) { return p->m_order; };
    auto byOrder = [](auto* a, auto* b) { return a->m_order < b->m_order; };
    std::vector<Component*> dead = std::move(m_deadComponents);
    m_deadComponents.clear();
    std::sort(dead.begin(), dead.end(), byOrder);
    RemoveSorted(m_components, dead, order);
    for (auto& index : m_typeIndex)
        if (index) RemoveSorted(index->components, dead, order);
    RemoveSorted(m_updaters, dead, order);
    RemoveSorted(m_lateUpdaters, dead, order);
    RemoveSorted(m_pendingStart, dead, order);
    // This list is in order of request, not of creation, so RemoveSorted cannot be used on it.
    m_pendingDestroy.erase(std::remove_if(m_pendingDestroy.begin(), m_pendingDestroy.end(),
                                          [](GameObject* g) { return g->m_life == GameObject::Life::Dead; }),
                           m_pendingDestroy.end());
    // Free destroyed components of surviving objects, then the destroyed objects.
    std::vector<GameObject*> trim = std::move(m_trimObjects);
    m_trimObjects.clear();
    std::sort(trim.begin(), trim.end(), byOrder);
    // An object is noted once per component it lost; sorting has put the repeats side by side, as
    // unique requires.
    trim.erase(std::unique(trim.begin(), trim.end()), trim.end());
    for (GameObject* o : trim) {
        // A dead object's components are freed along with it further down.
        if (o->m_life == GameObject::Life::Dead) continue;
        auto& cs = o->m_components;
        // The listeners first: the components are freed by the second erase.
        const size_t listeners = o->m_triggerListeners.size();
        std::erase_if(o->m_triggerListeners, [](Component* c) { return c->m_destroyed; });
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->m_destroyed; }), cs.end());
        if (o->m_triggerListeners.size() != listeners)
            for (auto& c : cs) c->ComponentsChanged();
    }
    std::vector<GameObject*> deadObjects = std::move(m_deadObjects);
    m_deadObjects.clear();
    std::sort(deadObjects.begin(), deadObjects.end(), byOrder);
    RemoveSorted(m_objects, deadObjects, order);
}

GameObject* World::Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
    GameObject* go;
    {
        // The inner block ends the deferral before Activate, which would otherwise do nothing.
        // Awake therefore finds the whole subtree built and already at its final world pose.
        DeferActivation defer(*this);
        go = t.Build(*this, parent);
        if (!go) return nullptr;
        go->transform()->SetPosition(position);
        go->transform()->SetRotation(rotation.sanitized());
    }
    Activate(go);
    return go;
}

GameObject* World::Instantiate(const Template& t, Transform* parent) {
    GameObject* go;
    {
        DeferActivation defer(*this);
        go = t.Build(*this, parent);
        if (!go) return nullptr;
    }
    // This form leaves the object at the local pose that Build gave it.
    Activate(go);
    return go;
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> out;
    for (auto& o : m_objects)
        if (!o->transform()->parent() && o->m_life != GameObject::Life::Dead) out.push_back(o.get());
    return out;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    for (auto& o : m_objects)
        if (o->m_life != GameObject::Life::Dead && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

// Finds inactive objects too, unlike the searches by tag and by name. With several matches the
// first created wins.
GameObject* World::FindById(const std::string& id) const {
    for (auto& o : m_objects)
        if (o->m_life != GameObject::Life::Dead && o->id == id) return o.get();
    return nullptr;
}

GameObject* World::FindByName(const std::string& name) const {
    for (auto& o : m_objects)
        if (o->m_life != GameObject::Life::Dead && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void World::ClearScene() {
    // dontDestroyOnLoad is read on roots only: a marked child still goes with an unmarked parent.
    std::vector<GameObject*> roots;
    for (auto& o : m_objects)
        if (!o->transform()->parent() && !o->dontDestroyOnLoad && o->m_life != GameObject::Life::Dead) roots.push_back(o.get());
    for (GameObject* r : roots) DestroyNow(r);
    // Objects created by OnDestroy handlers of the old scene go too.
    for (int pass = 0; pass < 4; ++pass) {
        bool more = false;
        // By index and with the size read anew, because a handler run by DestroyNow may add
        // objects. Four passes at most, so handlers that keep creating objects cannot hold this up
        // for ever.
        for (size_t i = 0; i < m_objects.size(); ++i) {
            GameObject* o = m_objects[i].get();
            if (!o->transform()->parent() && !o->dontDestroyOnLoad && o->m_life != GameObject::Life::Dead) {
                DestroyNow(o);
                more = true;
            }
        }
        if (!more) break;
    }
    m_needsCompact = true;
    Compact();
}

// ---------------------------------------------------------------- frame

void World::Step(float dt) {
    // This world is the current one while its frame runs, and the earlier one comes back
    // afterwards. If there was none, this world stays current.
    World* prev = s_current;
    s_current = this;
    ++m_frame;
    m_deltaTime = dt;
    m_frameTime += dt;
    m_time = m_frameTime;

    // Starts come before both the fixed steps and the updates. A component that goes live later in
    // the frame is passed over by RunPass until it has had its Start in the next one.
    RunStarts();
    RunFixedSteps(dt);
    RunPass(m_updaters, &Component::m_noUpdate, "Update", [](Component* c) { c->Update(); });
    RunScheduled();
    for (auto& s : m_systems) s->Navigate(dt);
    RunPass(m_lateUpdaters, &Component::m_noLateUpdate, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    EndFrame();
    s_current = prev ? prev : this;
}

// One update pass in creation order. Components added during the pass are reached in it (by
// index: the list may grow). The objects lie scattered in memory, so the next few are fetched
// ahead while the current one runs. Components that turned out to keep the empty entry point
// leave the list afterwards.
template <class Call>
void World::RunPass(std::vector<Component*>& list, bool Component::*idle, const char* what, Call call) {
    constexpr size_t kAhead = 8;
    bool prune = false;
    // Only a call can add to the list: its length is read again after each one, not at every step.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // Only a hint to the processor; the result of the pass does not depend on it.
        if (i + kAhead < n) __builtin_prefetch(list[i + kAhead]);
        Component* c = list[i];
        if (c->*idle) {
            prune = true;  // found out in an earlier pass (c may be gone after its call)
        } else if (c->m_live && c->m_started) {
            RunContained(c, what, [&call, c] { call(c); });
            n = list.size();
        }
    }
    // Done after the loop, since erasing inside it would shift the entries still to be visited.
    if (prune) list.erase(std::remove_if(list.begin(), list.end(), [idle](Component* c) { return c->*idle; }), list.end());
}

void World::RunStarts() {
    // Only a component that has gone live can start; without any, the waiting ones (on inactive
    // objects, or disabled) need not be looked at again.
    if (!m_startsDue) return;
    // Cleared before the loop: a component that goes live during a Start sets it again, so one
    // already passed over is seen next frame.
    m_startsDue = false;
    // The two vectors swap their storage from frame to frame, which saves an allocation each time.
    std::vector<Component*> waiting = std::move(m_startsWaiting);
    waiting.clear();
    // By index, because a Start may add components; those that are live by the time the loop
    // reaches them start in this same run.
    for (size_t i = 0; i < m_pendingStart.size(); ++i) {
        Component* c = m_pendingStart[i];
        if (c->m_destroyed || c->m_started) continue;
        if (c->m_live) {
            c->m_started = true;
            RunContained(c, "Start", [c] { c->Start(); });
        } else {
            waiting.push_back(c);
        }
    }
    m_startsWaiting = std::move(m_pendingStart);
    m_startsWaiting.clear();
    m_pendingStart = std::move(waiting);
}

// Spends the frame's time in whole steps and keeps the rest for later. If the step were 0.02, a dt
// of 0.05 from an empty accumulator would run two steps and carry 0.01 over. The small tolerance
// lets a step run when rounding leaves the sum just short of it.
void World::RunFixedSteps(float dt) {
    m_accumulator += dt;
    int steps = 0;
    while (m_accumulator >= kFixedStep - 1e-6f && steps < kMaxFixedSteps) {
        m_accumulator -= kFixedStep;
        m_fixedTime += kFixedStep;
        // Inside a step the clock and the delta are those of the fixed steps; both are set back to
        // the frame's values after the loop.
        m_time = m_fixedTime;
        m_deltaTime = kFixedStep;
        m_inFixed = true;
        for (auto& s : m_systems) s->FixedStep(kFixedStep);
        m_inFixed = false;
        ++steps;
    }
    // A remainder shorter than one step is kept even when the step limit was reached.
    if (steps == kMaxFixedSteps && m_accumulator >= kFixedStep) m_accumulator = 0;  // too far behind: drop it
    m_time = m_frameTime;
    m_deltaTime = dt;
}

void World::EndFrame() {
    // Copied first, because the handlers run by DestroyNow may add to m_pendingDestroy. An object
    // that already went with its parent is skipped there.
    std::vector<GameObject*> due;
    for (GameObject* g : m_pendingDestroy)
        if (g->m_life == GameObject::Life::DestroyDue && g->m_destroyAt <= m_time + 1e-9) due.push_back(g);
    for (GameObject* g : due) DestroyNow(g);
    // Some of these may have gone with their objects just above. They are still allocated, as
    // Compact comes after, and DestroyComponentNow returns at once for them.
    auto comps = std::move(m_pendingComponentDestroy);
    m_pendingComponentDestroy.clear();
    for (Component* c : comps) DestroyComponentNow(c);
    Compact();

    if (m_hasPendingScene) {
        // Cleared before the loader runs, so a scene asked for during loading is kept for the next
        // frame's end. Loading waits until here, where no update pass is walking the lists.
        m_hasPendingScene = false;
        std::string name = std::move(m_pendingScene);
        if (sceneLoader) {
            sceneLoader(*this, name);
            for (auto& s : m_systems) s->SceneLoaded();
        } else {
            Diag::Error("no scene loader: cannot load \"" + name + "\"");
        }
    }
    for (auto& s : m_systems) s->EndOfFrame();
}

// ---------------------------------------------------------------- scheduling

void World::Invoke(Component* c, const std::string& method, float seconds) {
    if (!c || c->m_destroyed) return;
    if (!c->type() || !c->type()->FindMethod(method)) {
        Diag::Error("Invoke: " + c->TypeName() + " has no method \"" + method + "\"");
        return;
    }
    // A missing method is a fault in the data (Diag); a full queue is met while the match runs,
    // so it goes to the game log (the rule is in Log.h).
    if (PendingCalls() >= kMaxDelayedCalls) {
        // Reported once, not for every dropped call. The flag is reset when a call is accepted
        // with the queue below half: with a limit of 1000, fewer than 500 waiting.
        if (!m_callsFull)
            log.Error(c->gameObject()->Path() + " " + c->TypeName() + ": delayed call \"" + method + "\" dropped: " +
                      std::to_string(kMaxDelayedCalls) + " are already waiting");
        m_callsFull = true;
        return;
    }
    if (PendingCalls() < kMaxDelayedCalls / 2) m_callsFull = false;
    // The Ref is used to reach the target when the call is due, the raw pointer only to compare
    // owners. Numbers rise with each append, so m_calls stays sorted by seq for the search in
    // RunScheduled.
    m_calls.push_back({Ref<Component>(c), c, method, m_time + std::max(0.0f, seconds), m_nextSeq++});
}

void World::CancelInvoke(Component* c, const std::string& method) {
    // Cancelled entries are marked by a null raw pointer and then erased together. Taken ones are
    // left alone, as RunScheduled removes those itself.
    for (auto& call : m_calls)
        if (!call.taken && call.raw == c && (method.empty() || call.method == method)) call.raw = nullptr;
    m_calls.erase(std::remove_if(m_calls.begin(), m_calls.end(), [](auto& d) { return d.raw == nullptr; }), m_calls.end());
}

bool World::IsInvoking(const Component* c, const std::string& method) const {
    // A call being run is already marked taken, so a method that asks about itself hears false
    // unless it has been scheduled again.
    for (auto& call : m_calls)
        if (!call.taken && call.raw == c && (method.empty() || call.method == method)) return true;
    return false;
}

uint64_t World::StartRoutine(Component* owner, Routine r) {
    // From here on the world owns the coroutine frame and must destroy it on every path. A return
    // of 0 means that nothing was started.
    Routine::Handle h = r.Release();
    if (!h) return 0;
    if (!owner || owner->m_destroyed || !owner->m_gameObject->activeInHierarchy()) {
        Diag::Warn("routine not started: its object is inactive");
        h.destroy();
        return 0;
    }
    uint64_t id = m_nextSeq++;
    // Each record has its own allocation, so a reference to it holds even when the routine starts
    // others and the vector grows.
    m_routines.push_back(std::make_unique<RoutineRecord>(RoutineRecord{id, Ref<Component>(owner), owner, h}));
    // Runs the routine up to its first wait before returning to the caller. One that finishes at
    // once is already marked stopped, and RunScheduled clears it away.
    ResumeRoutine(*m_routines.back());
    return id;
}

void World::ResumeRoutine(RoutineRecord& r) {
    World* prev = s_current;
    s_current = this;
    // While this is set, StopRoutine and StopRoutines only mark the record, because destroying a
    // frame that is executing is not allowed. The check after the resume then destroys it.
    r.running = true;
    // Reset so that an old wait is not taken for a new one; the await_transform functions fill it
    // in when the routine waits again.
    r.handle.promise().wait = Routine::Wait::None;
    r.handle.resume();
    r.running = false;
    // A failure inside the routine ended it (it is done); the owner hears nothing of it.
    if (auto failure = std::exchange(r.handle.promise().failure, nullptr))
        if (Component* owner = r.owner.get()) Contained::Report(owner, "routine", Contained::What(failure));
    if (r.stopped || r.handle.done()) {
        r.handle.destroy();
        r.handle = {};
        r.stopped = true;
    }
    s_current = prev ? prev : this;
}

void World::StopRoutine(uint64_t id) {
    for (auto& r : m_routines)
        if (r->id == id && !r->stopped) {
            // Only the frame is freed here. The record stays in the list until RunScheduled erases
            // it, so a loop over the indices is not disturbed.
            r->stopped = true;
            if (!r->running && r->handle) {
                r->handle.destroy();
                r->handle = {};
            }
        }
}

void World::StopRoutines(Component* owner) {
    for (auto& r : m_routines)
        if (r->raw == owner && !r->stopped) {
            r->stopped = true;
            if (!r->running && r->handle) {
                r->handle.destroy();
                r->handle = {};
            }
        }
}

bool World::RoutineReady(const RoutineRecord& r) const {
    auto& p = r.handle.promise();
    switch (p.wait) {
        case Routine::Wait::None: return true;
        case Routine::Wait::Until: return m_time + 1e-9 >= p.until;
        // A routine that began to wait in frame 7 resumes in frame 8 at the earliest, even if
        // RunScheduled comes by again during 7.
        case Routine::Wait::Frame: return m_frame > p.frame;
        // A missing operation counts as finished, so the routine does not wait for ever.
        case Routine::Wait::Operation: return !p.operation || p.operation->isDone();
    }
    return true;
}

void World::RunScheduled() {
    // Delayed calls that are due, by due time then order of scheduling; calls scheduled while
    // these run wait for the next frame.
    uint64_t limit = m_nextSeq;
    // Copies, because the calls may schedule or cancel others and so change m_calls while this
    // list is worked through.
    std::vector<DelayedCall> due;
    for (auto& c : m_calls)
        if (c.due <= m_time + 1e-9 && c.seq < limit) due.push_back(c);
    if (!due.empty()) {
        // For example, calls due at 2.0 (number 7), 1.5 (number 9) and 2.0 (number 5) run in the
        // order 9, 5, 7.
        std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
        // The list is in scheduling order; each call is found by its number and marked taken,
        // and the taken ones leave together afterwards (not one erase per call).
        for (auto& d : due) {
            auto it = std::lower_bound(m_calls.begin(), m_calls.end(), d.seq,
                                       [](const DelayedCall& c, uint64_t seq) { return c.seq < seq; });
            if (it == m_calls.end() || it->seq != d.seq || it->taken) continue;  // cancelled by an earlier call
            // Marked before the target is checked, so a call whose target is gone is also removed
            // below.
            it->taken = true;
            ++m_callsTaken;
            Component* target = d.target.get();
            if (!target || target->m_destroyed) continue;
            if (const MethodInfo* m = target->type()->FindMethod(d.method))
                RunContained(target, d.method.c_str(), [m, target] { m->call(target, Arg{}); });
        }
        m_calls.erase(std::remove_if(m_calls.begin(), m_calls.end(), [](const DelayedCall& c) { return c.taken; }),
                      m_calls.end());
        m_callsTaken = 0;
    }
    // Routines whose wait is over, in start order.
    size_t n = m_routines.size();
    // The count was taken before the loop: a routine started by one resumed here has already run
    // to its first wait and is not visited until the next frame.
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& r = *m_routines[i];
        if (r.stopped || !r.handle) continue;
        // The owner no longer exists, so the frame is destroyed without being resumed.
        if (!r.owner) {
            r.stopped = true;
            r.handle.destroy();
            r.handle = {};
            continue;
        }
        if (RoutineReady(r)) ResumeRoutine(*m_routines[i]);
    }
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(), [](auto& r) { return r->stopped; }),
                     m_routines.end());
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = Wait::Until;
    // The routine suspends even for zero seconds. Started from an Update it can go on in the same
    // frame's RunScheduled; waiting inside RunScheduled, it goes on in the next frame, as a pass
    // visits it once.
    until = World::Get().time() + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    frame = World::Get().frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    wait = Wait::Operation;
    // Holding the shared pointer keeps the operation alive for as long as the routine waits on it.
    operation = std::move(op);
    return {};
}

// ---------------------------------------------------------------- messages

void World::SendMessage(GameObject* go, const std::string& method, const Arg& arg) {
    if (!go || go->m_life == GameObject::Life::Dead) return;
    // The receivers are settled before the first call and held by Ref, so handlers may add or
    // destroy components: added ones do not get this message, and destroyed ones are skipped.
    std::vector<Ref<Component>> targets;
    for (auto& c : go->m_components)
        if (!c->m_destroyed && c->type() && c->type()->FindMethod(method)) targets.emplace_back(c.get());
    for (auto& t : targets) {
        Component* c = t.get();
        if (!c || c->m_destroyed) continue;
        const MethodInfo* m = c->type()->FindMethod(method);
        // A method without a parameter is called whatever the argument, and gets an empty one. A
        // method whose parameter does not fit is passed over silently.
        if (m->Accepts(arg) || m->param == ArgKind::None)
            RunContained(c, method.c_str(), [m, c, &arg] { m->call(c, m->param == ArgKind::None ? Arg{} : arg); });
    }
}
