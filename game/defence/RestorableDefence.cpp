/*
 * Knocks a structure out when damage brings its health to 0 or below, then counts down frame by
 * frame to a single restore, with m_remainedToSpawn and _triggerReset carrying the state between
 * the two.
 */
#include "game/defence/RestorableDefence.h"

#include <string>

#include "engine/core/Mathf.h"
#include "engine/core/Saturate.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/characters/HealthBar.h"

void RestorableDefence::CountDownToRestore() {
    if (m_remainedToSpawn > 0) {
        if (counterObj) counterObj->SetActive(true);
        m_remainedToSpawn -= Time::deltaTime();
        if (countDownTimer) countDownTimer->SetText(std::to_string(Mathf::RoundToInt(m_remainedToSpawn)));
    } else if (!_triggerReset) {
        // _triggerReset starts false, so this also runs once for a structure that was never
        // knocked out, in its first frame without a countdown.
        onBeingReset.Invoke();
        if (counterObj) counterObj->SetActive(false);
        health = kFullHealth;
        ShowHealth();
        _triggerReset = true;
    }
}

void RestorableDefence::ShowHealth() {
    if (!healthBar) return;
    if (healthBar->healthSlider) healthBar->healthSlider->SetValue(static_cast<float>(health));
    healthBar->ShowSlider();
}

void RestorableDefence::Destroyed() {
    _triggerReset = false;
    m_remainedToSpawn = kRestoreSeconds;
    active = false;
    onDeath.Invoke();
}

void RestorableDefence::TakeDamage(int damageValue) {
    health = Saturate::Sub(health, damageValue);
    // No test for a structure already down: a further hit restarts the countdown at 7.
    if (health <= 0) {
        Destroyed();
        // Comes after the hook and removes any overshoot: 10 health hit for 25 goes to -15, then
        // 0.
        health = 0;
    }
    ShowHealth();
}

void RestorableDefence::Death() { Destroyed(); }
