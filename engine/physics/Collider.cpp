/*
 * Ties a collider's life cycle to the physics world and describes the fields common to all kinds.
 * Awake registers the collider, later changes are passed on through m_physics, and OnDestroy
 * unregisters it. That pointer starts null, so the notifications check it first.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Pose.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

// The base is registered so that level data and the schema know "Collider" (references such as
// "#door:Collider" find any kind), but it cannot be placed itself.
static const bool Collider_registered_ = [] {
    TypeInfo& t = TypeRegistry::Get().Add("Collider", std::type_index(typeid(Collider)));
    t.isComponent = true;
    // The dynamic cast also accepts derived kinds, which lets a reference to the base type match
    // them.
    t.isInstance = [](const Object* o) { return dynamic_cast<const Collider*>(o) != nullptr; };
    TypeBuilder<Collider> b(t);
    Collider::Describe(b);
    return true;
}();

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::m_isTrigger).Doc("Report what enters and leaves instead of blocking movers");
    t.Field("center", &Collider::m_center).Doc("Middle of the shape, in the object's local space");
}

WorldShape Collider::ComputeWorldShape() const { return ShapeAt(WorldPose(gameObject()->transform())); }

void Collider::Awake() {
    if (auto* physics = world().GetSystem<PhysicsWorld>()) physics->Register(this);
}

void Collider::ShapeChanged() {
    if (m_physics) m_physics->NoteChanged(this);
}

void Collider::OnEnable() { ShapeChanged(); }

void Collider::OnDisable() {
    // Bumped even without a physics world, so the count covers each disable.
    ++m_epoch;
    if (m_physics) {
        m_physics->NoteNotLive();
        m_physics->NoteChanged(this);
    }
}

void Collider::OnDestroy() {
    gameObject()->transform()->RemovePoseWatcher(this);
    if (m_physics) m_physics->Unregister(this);
}
