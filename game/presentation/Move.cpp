#include "game/presentation/Move.h"

#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(Move, "Move");

void Move::Describe(TypeBuilder<Move>& t) {
    t.Field("speed", &Move::speed);
    t.Field("spacing", &Move::spacing);
    t.State("pos", &Move::pos);
}

void Move::Start() { pos = transform()->position(); }

void Move::Update() {
    if (Input::GetKeyDown("D")) pos.x -= spacing;
    if (Input::GetKeyDown("A")) pos.x += spacing;
    Transform* t = transform();
    t->SetPosition(Vector3::MoveTowards(t->position(), pos, speed * Time::deltaTime()));
}
