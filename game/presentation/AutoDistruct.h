#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Removes its object `delayedDistroy` seconds after it starts.
class AutoDistruct : public Component {
public:
    float delayedDistroy = 0;

    void Start() override;

    static void Describe(TypeBuilder<AutoDistruct>& t);
};
