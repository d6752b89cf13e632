#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

class HealthBar;

// What the player's character and the enemy leader share: health kept in a floating bar, hits
// that pause healing, healing that grows with the clock, and the shield after a revival. Each of
// them registers these fields itself, in its own order, because the level data and the state
// dump list them so.
class CharacterHealth : public Component {
public:
    static constexpr float kHealDelay = 3.0f;  // seconds without a hit before healing
    static constexpr float kHealPerClockSecond = 0.0025f;
    static constexpr float kShieldSeconds = 5.0f;

    bool dead = false;
    EventHook onHealing;
    EventHook onHealingStops;
    EventHook onTakeDamage;
    EventHook onShieldingStarts;
    EventHook onShieldingEnds;

    // Five seconds in which hits are ignored.
    void Shield();

protected:
    // Health lives in the health bar's slider, which keeps it within its range.
    float Health() const;
    float MaxHealth() const;
    void SetHealth(float value);

    // A frame of healing: none while dead or within 3 seconds of the last hit, else a step
    // that grows with the clock since the program started, every frame until health is full.
    void Healing();
    // A hit that got through: healing waits again, `onTakeDamage` fires, `amount` is taken off
    // and the bar shows. True when no health is left; dying is the caller's own business.
    bool LoseHealth(float amount);

    Routine Shielding();

    Ref<HealthBar> _heathSlider;
    float m_sinceTookDamage = 0;
    bool m_shielded = false;
};
