#include "game/presentation/rotate.h"

#include <cstring>

#include "engine/scene/Transform.h"

STONEWOOD_COMPONENT(rotate, "rotate");

void rotate::Describe(TypeBuilder<rotate>& t) {
    t.Field("XSpeed", &rotate::XSpeed);
    t.Field("YSpeed", &rotate::YSpeed);
    t.Field("ZSpeed", &rotate::ZSpeed);
}

void rotate::Update() {
    // As Transform::Rotate, with the turn kept from the last frame while the speeds stay.
    const float speeds[3] = {XSpeed, YSpeed, ZSpeed};
    if (std::memcmp(speeds, m_turnFor, sizeof speeds) != 0) {
        std::memcpy(m_turnFor, speeds, sizeof speeds);
        m_turn = Quaternion::Euler(XSpeed, YSpeed, ZSpeed);
    }
    Transform* t = transform();
    t->SetRotation(m_turn * t->rotation());
}
