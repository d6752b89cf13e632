#include "game/presentation/CameraShakeAnimationEvent.h"

#include "game/presentation/CameraShake.h"

STONEWOOD_COMPONENT(CameraShakeAnimationEvent, "CameraShakeAnimationEvent");

void CameraShakeAnimationEvent::Describe(TypeBuilder<CameraShakeAnimationEvent>& t) {
    t.Field("duration", &CameraShakeAnimationEvent::duration);
    t.Field("frequency", &CameraShakeAnimationEvent::frequency);
    t.Method("ShakeCamera", &CameraShakeAnimationEvent::ShakeCamera);
}

void CameraShakeAnimationEvent::ShakeCamera() {
    if (CameraShake::Instance) CameraShake::Instance->Shake(duration, frequency);
}
