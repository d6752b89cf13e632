/*
 * Holds the health, healing and shield logic that a character class calls into. The bar's slider
 * is the only store of health, so without a bar both health and maximum read as 0. The subclass
 * calls Healing every frame and LoseHealth for a hit; LoseHealth restarts the delay that Healing
 * counts down. Shielding only raises a flag, which the caller has to test before LoseHealth.
 */
#include "game/characters/CharacterHealth.h"

#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "game/characters/HealthBar.h"

float CharacterHealth::Health() const {
    return _heathSlider && _heathSlider->healthSlider ? _heathSlider->healthSlider->value() : 0.0f;
}

float CharacterHealth::MaxHealth() const {
    return _heathSlider && _heathSlider->healthSlider ? _heathSlider->healthSlider->maxValue() : 0.0f;
}

void CharacterHealth::SetHealth(float value) {
    if (_heathSlider && _heathSlider->healthSlider) _heathSlider->healthSlider->SetValue(value);
}

void CharacterHealth::Healing() {
    if (dead) {
        onHealingStops.Invoke();
        return;
    }
    if (m_sinceTookDamage > 0) m_sinceTookDamage -= Time::deltaTime();
    if (m_sinceTookDamage > 0) return;

    if (Health() < MaxHealth()) {
        // The step depends on the clock, not the frame time: at 100 seconds it is 0.0025 * 100 =
        // 0.25 per frame.
        onHealing.Invoke();
        // Per frame, and growing with the clock since the program started.
        SetHealth(Health() + kHealPerClockSecond * Time::time());
        if (_heathSlider) _heathSlider->ShowSlider();
        return;
    }
    onHealingStops.Invoke();
}

bool CharacterHealth::LoseHealth(float amount) {
    m_sinceTookDamage = kHealDelay;
    onTakeDamage.Invoke();
    SetHealth(Health() - amount);
    if (_heathSlider) _heathSlider->ShowSlider();
    return Health() <= 0;
}

void CharacterHealth::Shield() { StartRoutine("Shielding"); }

Routine CharacterHealth::Shielding() {
    // Each routine clears the flag when its own time is up, even if another one still runs.
    m_shielded = true;
    onShieldingStarts.Invoke();
    co_await WaitSeconds{kShieldSeconds};
    onShieldingEnds.Invoke();
    m_shielded = false;
}
