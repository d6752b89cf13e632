/*
 * Keeps a goal position that key presses shift at once, while the object follows at a limited
 * speed. Presses add up before the object arrives: two quick ones with spacing 1 put the goal 2
 * units away.
 */
#include "game/presentation/Move.h"

#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(Move, "Move");

void Move::Describe(TypeBuilder<Move>& t) {
    t.Field("speed", &Move::speed).Doc("How fast the object moves to its goal, in units per second");
    t.Field("spacing", &Move::spacing).Doc("Distance moved along x per key press, in units");
    t.State("pos", &Move::pos).Doc("Position the object is moving to");
}

// Without this the first Update would glide the object toward the default goal instead of holding
// its place.
void Move::Start() { pos = transform()->position(); }

void Move::Update() {
    if (Input::GetKeyDown("D")) pos.x -= spacing;
    if (Input::GetKeyDown("A")) pos.x += spacing;
    Transform* t = transform();
    t->SetPosition(Vector3::MoveTowards(t->position(), pos, speed * Time::deltaTime()));
}
