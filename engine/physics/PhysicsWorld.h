#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/GridBroadphase.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"

class Collider;

// Trigger contacts, tested once per fixed step. Every pair of live colliders (enabled, on active
// objects) on different objects, at least one of them a trigger, whose shapes overlap is a
// contact. A new contact sends OnTriggerEnter to every component of both objects, a lasting one
// OnTriggerStay, an ended one OnTriggerExit (only components with a handler of their own are
// called, from each object's list of them: the empty handlers would do nothing). A collider that stops being live
// (disabled, its object deactivated or destroyed) loses its contacts silently; when it is live
// again everything inside it enters anew.
//
// Order within a step: all leaves, then all enters, then all stays; within each, by the
// registration order of the first collider of the pair, then of the second; for each contact
// the first collider's object hears it first.
class PhysicsWorld : public WorldSystem {
public:
    explicit PhysicsWorld(World&) {}
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;

    // One detection step with its notifications (what FixedStep does).
    void Step();

    // The overlapping pairs that qualify as contacts right now, ordered as contacts are reported.
    // No notification is sent and no contact changes.
    void FindPairs(std::vector<std::pair<Collider*, Collider*>>& out);

    // Solid colliders whose bounds meet the box, except those on `exclude`, as world shapes.
    void CollectSolids(const Aabb& area, const GameObject* exclude, std::vector<WorldShape>& out) const;
    // Live colliders overlapping a sphere, in registration order.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, bool includeTriggers = true) const;

    bool IsInContact(const Collider& a, const Collider& b) const;
    size_t contactCount() const { return m_contacts.size(); }
    size_t colliderCount() const;

    // The ground character movers stand on: the plane y = groundHeight.
    bool groundPlane = true;
    float groundHeight = 0;

private:
    friend class Collider;
    void Register(Collider* c);
    void NoteNotLive() { m_someoneOff = true; }
    void NoteChanged(Collider* c);
    void Unregister(Collider* c);
    void Compact();
    void Gather();
    void Detect();
    void RebuildStatic();
    // The pairs among the colliders outside the static grid (m_dynamic) into m_dynamicPairs.
    void PairsOutsideTheGrid();
    bool Qualifies(uint32_t a, uint32_t b) const;
    // Whether the slot's kept shape and bounds are still the collider's own.
    bool KeptShape(size_t slot) const;
    // The slots a query of `area` must look at, ascending: the members of the static grid that
    // meet it, the colliders outside the grid and those changed since the last detection.
    const std::vector<uint32_t>& QuerySlots(const Aabb& area) const;

    // A contact is keyed by its colliders' slots (packed as the pairs are), with the epochs they
    // had when it began: it is live while both slots still hold those colliders (a destroyed one
    // leaves its slot empty, and slots are never reused) and both are live in the same epoch.
    // Slots keep registration order, so the key order is the order contacts are reported in.
    // Plain data, so the lists of contacts move as memory.
    struct Contact {
        uint64_t key;
        uint32_t epochA, epochB;
        Collider* rawA;
        Collider* rawB;
        GameObject* objA;
        GameObject* objB;
    };
    enum class Event { Enter, Stay, Exit };
    bool Holds(uint32_t slot, const Collider* raw, uint32_t epoch) const;
    bool Live(const Contact& c) const {
        return Holds(static_cast<uint32_t>(c.key >> 32), c.rawA, c.epochA) && Holds(static_cast<uint32_t>(c.key), c.rawB, c.epochB);
    }
    // A contact beginning now between the colliders of a pair.
    Contact Begun(uint64_t pair) const;
    // Rebuilds the contacts from this detection's pairs: which ones stay, enter and leave.
    void Diff();
    // The same, from the pairs dropped and found at this detection, while the contacts are the
    // last detection's pairs.
    void Patch();
    // Built into the loops that call them: a stay is mostly a few loads and compares, and a
    // call of its own would cost as much again.
    template <Event E>
    [[gnu::always_inline]] inline void Deliver(const Contact& c);
    template <Event E>
    [[gnu::always_inline]] inline bool Tell(const Contact& c, GameObject* owner, Collider& other);

    // Slot flags.
    static constexpr uint8_t kLive = 1;      // live at the last detection
    static constexpr uint8_t kTrigger = 2;
    static constexpr uint8_t kMoved = 4;     // shape, trigger flag or liveness changed at the last detection
    static constexpr uint8_t kInStatic = 8;  // in the static grid with the shape it has now
    static constexpr unsigned kStillBit = 4;
    static constexpr uint8_t kStill = 1 << kStillBit;  // live and not moved at the last detection
    // Its object's trigger listeners heed none of the objects that are so too
    // (GameObject::TriggersAmongThemselvesUnheard): two such never make a contact.
    static constexpr uint8_t kUnheard = 32;

    // One slot per registered collider, in registration order (null once gone), and what the
    // last detection saw of it. A collider whose world shape comes out bit for bit the same as
    // last time, still live and with the same trigger flag, keeps last step's pairs with the
    // others that did not change either; only the pairs of changed colliders are searched again.
    std::vector<Collider*> m_colliders;
    std::vector<uint32_t> m_serials;  // serial of each slot, kept when the slot is freed
    std::vector<WorldShape> m_shapes;
    std::vector<Aabb> m_boxes;
    std::vector<GameObject*> m_objects;
    std::vector<Transform*> m_transforms;
    std::vector<uint32_t> m_epochs;
    std::vector<uint8_t> m_flags;
    // Slots of the colliders that told of a change since the last detection (they may repeat);
    // only these are read (the others outside the static grid are kept through the flat lists).
    // Until the first detection, and after the slots are compacted, every slot is.
    std::vector<uint32_t> m_changed;
    bool m_visitAll = true;
    std::vector<uint32_t> m_visit;
    mutable std::vector<uint32_t> m_querySlots;
    size_t m_removed = 0;
    uint32_t m_nextSerial = 1;
    bool m_stepping = false;
    bool m_notifying = false;  // while notifications run, slots are not compacted
    // A collider stopped being live since the notifications began: from then on each call
    // checks its contact first.
    bool m_someoneOff = false;

    // Colliders that stayed put, binned once: the grid is built again only when enough of its
    // members have changed or enough unchanged colliders wait outside it.
    GridBroadphase m_static;
    std::vector<Aabb> m_staticBoxes;
    std::vector<uint32_t> m_staticSlots;
    // The still colliders whose contacts among themselves nobody hears (kUnheard) have a grid of
    // their own, which other unheard colliders never search.
    GridBroadphase m_staticUnheard;
    std::vector<Aabb> m_staticUnheardBoxes;
    std::vector<uint32_t> m_staticUnheardSlots;
    size_t m_staticStale = 0;  // members that changed or stopped being live since the build
    bool m_staticValid = false;

    // Per-step working sets, kept to reuse their memory.
    std::vector<uint32_t> m_dynamic;  // live slots outside the static grid, ascending
    std::vector<uint32_t> m_outside;  // the last detection's m_dynamic, while the next is made
    std::vector<Aabb> m_dynamicBoxes;
    const Aabb* m_dynamicBoxData = nullptr;  // their boxes: m_dynamicBoxes, or m_boxes while they are all the slots
    std::vector<uint8_t> m_dynamicTags;  // their kTrigger and kMoved flags
    GridBroadphase m_grid;
    std::vector<std::pair<int, int>> m_dynamicPairs;
    // The outside colliders split into heard and unheard ones (indices into m_dynamic), and the
    // boxes of one part at a time.
    std::vector<int> m_heardIndex, m_unheardIndex;
    std::vector<Aabb> m_splitBoxes;
    std::vector<uint8_t> m_splitTags;
    GridBroadphase m_unheardGrid;
    // Pairs of slots packed as (first << 32 | second), so that their order is the order of the
    // numbers: the last detection's result, ascending, and the lists it is made from.
    std::vector<uint64_t> m_pairs;
    std::vector<uint64_t> m_dropped;  // those not of two unchanged colliders
    std::vector<uint64_t> m_fresh;
    std::vector<uint64_t> m_queried;
    std::vector<uint64_t> m_merged;
    bool m_epochChanged = false;  // a collider seen by the last gathering was off since the one before
    // The contacts are exactly the pairs of the last detection, with the epochs their colliders
    // have now: a detection that finds the same pairs in the same epochs leaves them all staying.
    bool m_inSync = false;
    bool m_pairsChanged = true;  // the last detection's pairs differ from the list before

    std::vector<Contact> m_contacts;  // sorted by key
    std::vector<Contact> m_nextContacts;
    std::vector<Contact> m_exits;
    std::vector<uint32_t> m_enters;  // indices into m_contacts, ascending
    std::vector<uint32_t> m_remap;   // old slot to new while compacting
};
