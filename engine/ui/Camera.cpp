/*
 * Describes the camera's settings and finds a camera in the current world. Both lookups scan the
 * cameras on each call and cache nothing, so a change of tag or enabled state counts from the next
 * call.
 */
#include "engine/ui/Camera.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(Camera, "Camera");

void Camera::Describe(TypeBuilder<Camera>& t) {
    // The limits stay inside 0 and 180 degrees, where a perspective view breaks down.
    t.Field("fieldOfView", &Camera::fieldOfView).Range(1, 179).Doc("Vertical view angle, in degrees");
    t.Field("nearClipPlane", &Camera::nearClipPlane).Min(0.001).Doc("Nothing closer than this distance is drawn, in units");
    t.Field("farClipPlane", &Camera::farClipPlane).Min(0.01).Doc("Nothing farther than this distance is drawn, in units");
    t.Field("backgroundColor", &Camera::backgroundColor).Doc("Colour drawn where no object is seen");
}

Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    for (Camera* c : w->FindObjectsOfType<Camera>())
        if (c->enabled() && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

// Does without the tag test, so it can return a camera that main() passes over.
Camera* Camera::First() {
    World* w = World::Current();
    if (!w) return nullptr;
    for (Camera* c : w->FindObjectsOfType<Camera>())
        if (c->enabled()) return c;
    return nullptr;
}
