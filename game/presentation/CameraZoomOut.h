#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

// Shows a second, zoomed-out camera for three seconds on request.
class CameraZoomOut : public Component {
public:
    static Ref<CameraZoomOut> Instance;

    // Each call starts its own three-second routine; the first to finish hides the camera.
    void ZoomOut();

    void OnEnable() override;

    static void Describe(TypeBuilder<CameraZoomOut>& t);

private:
    Routine ZoomingOut();

    Ref<GameObject> zoomedOutCamera;
};
