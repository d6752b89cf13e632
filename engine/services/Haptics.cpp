/*
 * Passes an impact to the event sink as a named strength and then to the `onImpact` hook, skipping
 * whichever is unset, and looks up the current world's haptics service.
 */
#include "engine/services/Haptics.h"

#include "engine/scene/World.h"

const char* HapticImpactName(HapticImpact i) {
    switch (i) {
        case HapticImpact::Light: return "light";
        case HapticImpact::Medium: return "medium";
        case HapticImpact::Heavy: return "heavy";
    }
    return "?";
}

Haptics* Haptics::Current() {
    World* w = World::Current();
    return w ? w->GetService<Haptics>() : nullptr;
}

void ReportingHaptics::Impact(HapticImpact strength) {
    if (m_sink) m_sink->Report("haptics", "impact", {{"strength", HapticImpactName(strength)}});
    if (onImpact) onImpact(strength);
}
