#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/economy/ResourceType.h"

// A small flying visual of a paid unit: it flies to `target` and removes itself on arrival.
class PurchasingMaterial : public Component {
public:
    ResourceType materialType = ResourceType::Stone;  // for the level's eyes only
    Ref<Transform> target;                            // set by whoever spawns the visual

    void Update() override;

    static void Describe(TypeBuilder<PurchasingMaterial>& t);

private:
    float _movementSpeed = 40;
};
