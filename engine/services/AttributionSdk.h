#pragma once
#include "engine/scene/Component.h"

template <class T>
class TypeBuilder;

// The attribution SDK's own component, on a scene object of its own (created at start-up).
// It has no fields; it marks where the SDK lives in the scene.
class AttributionSdk : public Component {
public:
    static void Describe(TypeBuilder<AttributionSdk>& t);
    static constexpr const char* kObjectName = "Attribution";
};
