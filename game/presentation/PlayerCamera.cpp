#include "game/presentation/PlayerCamera.h"

#include "engine/scene/World.h"

STONEWOOD_COMPONENT(PlayerCamera, "PlayerCamera");

void PlayerCamera::Describe(TypeBuilder<PlayerCamera>& t) {
    t.Field("_target", &PlayerCamera::_target).Required().Doc("The object the camera follows");
    t.Field("_speed", &PlayerCamera::_speed).Doc("How quickly the camera catches up with its target, per second");
}

void PlayerCamera::Update() {
    if (!_target) return;
    Transform* own = transform();
    // Slerp clamps the fraction, so a fast speed or a long frame lands right on the target.
    own->SetPosition(Vector3::Slerp(own->position(), _target->position(), _speed * Time::deltaTime()));
}
