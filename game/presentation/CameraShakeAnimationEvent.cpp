/*
 * Passes an animation event on to the shared CameraShake with this component's duration and
 * frequency.
 */
#include "game/presentation/CameraShakeAnimationEvent.h"

#include "game/presentation/CameraShake.h"

STONEWOOD_COMPONENT(CameraShakeAnimationEvent, "CameraShakeAnimationEvent");

void CameraShakeAnimationEvent::Describe(TypeBuilder<CameraShakeAnimationEvent>& t) {
    t.Field("duration", &CameraShakeAnimationEvent::duration).Doc("Seconds the camera shakes when the animation asks");
    t.Field("frequency", &CameraShakeAnimationEvent::frequency).Doc("Size of the shake offset, in local units");
    t.Method("ShakeCamera", &CameraShakeAnimationEvent::ShakeCamera);
}

// Does nothing when there is no shared CameraShake. An event that comes during a shake restarts it
// with these values.
void CameraShakeAnimationEvent::ShakeCamera() {
    if (CameraShake::Instance) CameraShake::Instance->Shake(duration, frequency);
}
