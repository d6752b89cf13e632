#include "game/economy/GatheringWoodEvent.h"

#include "game/economy/BackPack.h"

STONEWOOD_COMPONENT(GatheringWoodEvent, "GatheringWoodEvent");

void GatheringWoodEvent::Describe(TypeBuilder<GatheringWoodEvent>& t) {
    t.Field("totalRequiredWoods", &GatheringWoodEvent::totalRequiredWoods);
    t.Field("playerBackPack", &GatheringWoodEvent::playerBackPack).Required();
    t.Field("onGatheredFirstWood", &GatheringWoodEvent::onGatheredFirstWood);
    t.Field("onGatheredAllRequiredWoods", &GatheringWoodEvent::onGatheredAllRequiredWoods);
    t.State("m_firstWoodFlag", &GatheringWoodEvent::m_firstWoodFlag);
    t.State("m_AllWoodFlag", &GatheringWoodEvent::m_AllWoodFlag);
}

void GatheringWoodEvent::Update() {
    if (!playerBackPack) return;
    // The all-wood check comes first: a single big pickup fires the all-wood hook before the
    // first-wood hook in the same frame.
    if (!m_AllWoodFlag && playerBackPack->woods >= totalRequiredWoods) {
        onGatheredAllRequiredWoods.Invoke();
        m_AllWoodFlag = true;
    }
    if (!m_firstWoodFlag && playerBackPack && playerBackPack->woods > 0) {
        onGatheredFirstWood.Invoke();
        m_firstWoodFlag = true;
    }
}
