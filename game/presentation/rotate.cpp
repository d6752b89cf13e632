/*
 * Turns the object each frame by a cached rotation, multiplied on the left so that it acts about
 * the world axes. At the default 2 degrees, 60 frames a second give 120 degrees a second about
 * each axis.
 */
#include "game/presentation/rotate.h"

#include <cstring>

#include "engine/scene/Transform.h"

STONEWOOD_COMPONENT(rotate, "rotate");

void rotate::Describe(TypeBuilder<rotate>& t) {
    t.Field("XSpeed", &rotate::XSpeed).Doc("Degrees turned about the world x axis each frame");
    t.Field("YSpeed", &rotate::YSpeed).Doc("Degrees turned about the world y axis each frame");
    t.Field("ZSpeed", &rotate::ZSpeed).Doc("Degrees turned about the world z axis each frame");
}

void rotate::Update() {
    // As Transform::Rotate, with the turn kept from the last frame while the speeds stay.
    const float speeds[3] = {XSpeed, YSpeed, ZSpeed};
    // Zero speeds match the initial cache, whose turn is already the identity, so nothing is
    // computed for them.
    if (std::memcmp(speeds, m_turnFor, sizeof speeds) != 0) {
        std::memcpy(m_turnFor, speeds, sizeof speeds);
        m_turn = Quaternion::Euler(XSpeed, YSpeed, ZSpeed);
    }
    Transform* t = transform();
    t->SetRotation(m_turn * t->rotation());
}
