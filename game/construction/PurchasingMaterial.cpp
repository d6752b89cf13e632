/*
 * Moves a visual in a straight line towards its target and destroys it on arrival. The goal is
 * read afresh on every update, so a moving target is followed.
 */
#include "game/construction/PurchasingMaterial.h"

#include "engine/scene/World.h"

STONEWOOD_COMPONENT(PurchasingMaterial, "PurchasingMaterial");

void PurchasingMaterial::Describe(TypeBuilder<PurchasingMaterial>& t) {
    t.Field("materialType", &PurchasingMaterial::materialType)
        .Doc("Resource this visual stands for; only for reading the level");
    t.Field("target", &PurchasingMaterial::target)
        .Doc("Where the visual flies to, set when it is spawned; empty stays put");
    t.Field("_movementSpeed", &PurchasingMaterial::_movementSpeed).Doc("Flying speed in units per second");
}

void PurchasingMaterial::Update() {
    // A visual whose target has gone stays where it is.
    if (!target) return;
    Vector3 goal = target->position();
    // MoveTowards stops at the goal instead of overshooting. At speed 40, a frame of 0.02 seconds
    // covers up to 0.8 units.
    Vector3 pos = Vector3::MoveTowards(transform()->position(), goal, Time::deltaTime() * _movementSpeed);
    transform()->SetPosition(pos);
    if (Vector3::Distance(pos, goal) <= 0.03f) Destroy(gameObject());
}
