#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

// Makes the camera rig follow its target. Positions are interpolated spherically as directions
// from the world origin, so the rig swings around the origin while it closes in; its rotation
// is left as the level sets it.
class PlayerCamera : public Component {
public:
    void Update() override;

    static void Describe(TypeBuilder<PlayerCamera>& t);

private:
    Ref<Transform> _target;
    float _speed = 0;
};
