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
// OnTriggerStay, an ended one OnTriggerExit. A collider that stops being live (disabled, its
// object deactivated or destroyed) loses its contacts silently; when it is live again everything
// inside it enters anew.
//
// Order within a step: all leaves, then all enters, then all stays; within each, by the
// registration order of the first collider of the pair, then of the second; for each contact
// the first collider's object hears it first.
class PhysicsWorld : public WorldSystem {
public:
    explicit PhysicsWorld(World& world) : m_world(world) {}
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
    void NoteNotLive() { ++m_liveChanges; }
    void Unregister(Collider* c);
    void Gather();
    void Detect();

    struct Contact {
        uint64_t key;
        uint32_t epochA, epochB;
        Collider* rawA;  // valid while no collider has stopped being live (see m_stamp)
        Collider* rawB;
        Ref<Collider> a, b;
    };
    enum class Event { Enter, Stay, Exit };
    void Deliver(Event e, const Contact& c);

    World& m_world;
    std::vector<Collider*> m_colliders;  // registration order; null once gone
    std::vector<uint32_t> m_serials;     // serial of each slot, kept when the slot is freed
    size_t m_removed = 0;
    uint32_t m_nextSerial = 1;
    bool m_stepping = false;
    uint64_t m_liveChanges = 0;  // bumped whenever a collider stops being live
    uint64_t m_stamp = 0;

    // Per-step working sets, kept to reuse their memory.
    std::vector<Collider*> m_live;
    std::vector<WorldShape> m_shapes;
    std::vector<Aabb> m_boxes;
    std::vector<const GameObject*> m_objects;
    std::vector<unsigned char> m_triggers;
    std::vector<uint32_t> m_liveSerials;
    std::vector<std::pair<int, int>> m_pairs;
    GridBroadphase m_grid;

    std::vector<Contact> m_contacts;  // sorted by key
    std::vector<Contact> m_nextContacts;
    std::vector<Contact> m_exits;
    std::vector<uint32_t> m_enters;  // indices into m_contacts
    std::vector<uint32_t> m_stays;
};
