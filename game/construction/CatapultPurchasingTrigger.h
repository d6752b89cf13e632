#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// A marker a level may put on a catapult's purchase zone. Nothing looks for it.
class CatapultPurchasingTrigger : public Component {
public:
    static void Describe(TypeBuilder<CatapultPurchasingTrigger>& t);
};
