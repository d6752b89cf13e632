#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/GameObject.h"

// Fires a level hook once, in the first frame that finds the watched object switched off (its
// own active flag, whatever its parents do).
class FuckingFix : public Component {
public:
    Ref<GameObject> fuckingObject;
    EventHook onFuckingEventTriggered;

    void Update() override;

    static void Describe(TypeBuilder<FuckingFix>& t);

private:
    bool objectFuckedUp = false;
};
