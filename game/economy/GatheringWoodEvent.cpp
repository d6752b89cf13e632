/*
 * Compares a backpack's wood with two thresholds each frame and fires one hook for each. The flags
 * are independent, so neither hook waits for the other.
 */
#include "game/economy/GatheringWoodEvent.h"

#include "game/economy/BackPack.h"

STONEWOOD_COMPONENT(GatheringWoodEvent, "GatheringWoodEvent");

void GatheringWoodEvent::Describe(TypeBuilder<GatheringWoodEvent>& t) {
    t.Field("totalRequiredWoods", &GatheringWoodEvent::totalRequiredWoods)
        .Doc("wood the backpack must hold for the second hook; 0 fires it in the first frame");
    t.Field("playerBackPack", &GatheringWoodEvent::playerBackPack).Required().Doc("the backpack whose wood is watched");
    t.Field("onGatheredFirstWood", &GatheringWoodEvent::onGatheredFirstWood)
        .Doc("fired once, when the backpack first holds any wood");
    t.Field("onGatheredAllRequiredWoods", &GatheringWoodEvent::onGatheredAllRequiredWoods)
        .Doc("fired once, when the backpack first holds the required wood");
    t.State("m_firstWoodFlag", &GatheringWoodEvent::m_firstWoodFlag).Doc("the first-wood hook has fired");
    t.State("m_AllWoodFlag", &GatheringWoodEvent::m_AllWoodFlag).Doc("the required-wood hook has fired");
}

void GatheringWoodEvent::Update() {
    if (!playerBackPack) return;
    // The all-wood check comes first: a single big pickup fires the all-wood hook before the
    // first-wood hook in the same frame.
    if (!m_AllWoodFlag && playerBackPack->woods >= totalRequiredWoods) {
        onGatheredAllRequiredWoods.Invoke();
        m_AllWoodFlag = true;
    }
    // The backpack and its wood are read again because the hook above may have changed them. If
    // that hook spends the wood down to 0, the first-wood hook stays pending until more arrives.
    // With small pickups and a high requirement, this hook is the earlier one.
    if (!m_firstWoodFlag && playerBackPack && playerBackPack->woods > 0) {
        onGatheredFirstWood.Invoke();
        m_firstWoodFlag = true;
    }
}
