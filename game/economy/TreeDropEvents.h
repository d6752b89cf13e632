#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Shakes the camera briefly each time something else enters this object's trigger volume.
class TreeDropEvents : public Component {
public:
    void OnTriggerEnter(Collider& other) override;

    static void Describe(TypeBuilder<TreeDropEvents>& t);
};
