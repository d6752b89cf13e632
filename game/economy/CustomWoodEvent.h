#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

class BackPack;

// Fires a hook once, in the first frame its backpack holds at least `requiredWoods` wood.
class CustomWoodEvent : public Component {
public:
    Ref<BackPack> backPack;
    int requiredWoods = 0;
    EventHook hasRequired;

    void Update() override;

    static void Describe(TypeBuilder<CustomWoodEvent>& t);

private:
    bool done = false;
};
