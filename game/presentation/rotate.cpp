#include "game/presentation/rotate.h"

#include "engine/scene/Transform.h"

STONEWOOD_COMPONENT(rotate, "rotate");

void rotate::Describe(TypeBuilder<rotate>& t) {
    t.Field("XSpeed", &rotate::XSpeed);
    t.Field("YSpeed", &rotate::YSpeed);
    t.Field("ZSpeed", &rotate::ZSpeed);
}

void rotate::Update() { transform()->Rotate(Vector3(XSpeed, YSpeed, ZSpeed)); }
