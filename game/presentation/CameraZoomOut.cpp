/*
 * ZoomOut starts a routine by its registered name; the routine shows the camera object, waits and
 * hides it again.
 */
#include "game/presentation/CameraZoomOut.h"

#include "engine/scene/World.h"

STONEWOOD_COMPONENT(CameraZoomOut, "CameraZoomOut");

Ref<CameraZoomOut> CameraZoomOut::Instance;

void CameraZoomOut::Describe(TypeBuilder<CameraZoomOut>& t) {
    t.Field("zoomedOutCamera", &CameraZoomOut::zoomedOutCamera).Required()
        .Doc("Camera object shown for 3 seconds on each zoom out");
    t.Method("ZoomOut", &CameraZoomOut::ZoomOut);
    t.Routine("ZoomingOut", &CameraZoomOut::ZoomingOut);
}

void CameraZoomOut::OnEnable() { Instance = this; }

void CameraZoomOut::ZoomOut() { StartRoutine("ZoomingOut"); }

Routine CameraZoomOut::ZoomingOut() {
    if (zoomedOutCamera) zoomedOutCamera->SetActive(true);
    co_await WaitSeconds{3.0f};
    // Tested again because the object may have gone during the wait. With calls at 0 s and 2 s,
    // the first routine hides the camera at about 3 s.
    if (zoomedOutCamera) zoomedOutCamera->SetActive(false);
    co_await NextFrame{};
}
