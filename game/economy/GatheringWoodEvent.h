#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

class BackPack;

// Watches a backpack's wood every frame: one hook for the first wood, one for a required
// amount. Each fires once per component life; spending wood later does not re-arm them.
class GatheringWoodEvent : public Component {
public:
    int totalRequiredWoods = 0;
    Ref<BackPack> playerBackPack;
    EventHook onGatheredFirstWood;
    EventHook onGatheredAllRequiredWoods;

    void Update() override;

    static void Describe(TypeBuilder<GatheringWoodEvent>& t);

private:
    bool m_firstWoodFlag = false;
    bool m_AllWoodFlag = false;
};
