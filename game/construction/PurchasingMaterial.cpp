#include "game/construction/PurchasingMaterial.h"

#include "engine/scene/World.h"

STONEWOOD_COMPONENT(PurchasingMaterial, "PurchasingMaterial");

void PurchasingMaterial::Describe(TypeBuilder<PurchasingMaterial>& t) {
    t.Field("materialType", &PurchasingMaterial::materialType);
    t.Field("target", &PurchasingMaterial::target);
    t.Field("_movementSpeed", &PurchasingMaterial::_movementSpeed);
}

void PurchasingMaterial::Update() {
    // A visual whose target has gone stays where it is.
    if (!target) return;
    Vector3 goal = target->position();
    Vector3 pos = Vector3::MoveTowards(transform()->position(), goal, Time::deltaTime() * _movementSpeed);
    transform()->SetPosition(pos);
    if (Vector3::Distance(pos, goal) <= 0.03f) Destroy(gameObject());
}
