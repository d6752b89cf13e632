#pragma once
#include "engine/core/Color.h"
#include "engine/scene/Component.h"

template <class T>
class TypeBuilder;

// A view into the scene: perspective from its object's transform, looking along its forward.
class Camera : public Component {
public:
    static void Describe(TypeBuilder<Camera>& t);

    float fieldOfView = 60;   // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor = {0.45f, 0.7f, 0.95f, 1};

    // The first enabled camera, in creation order, on an active object tagged "MainCamera";
    // nullptr when there is none.
    static Camera* main();
    // The first enabled camera on an active object, tagged or not; nullptr when there is none.
    static Camera* First();
};
