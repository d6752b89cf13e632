#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Ref.h"

class GameObject;
class HealthBar;
class Text;

// What the arrow towers and the catapult share: hits on a health bar, the knock-out at 0 health
// and the restore to full health once a 7-second countdown has run out. Each of them registers
// these fields itself, in its own order, because the level data and the state dump list them so.
class RestorableDefence : public Component {
public:
    static constexpr float kRestoreSeconds = 7.0f;
    static constexpr int kFullHealth = 100;

    // A tower is a melee target while active, a catapult is owned and at work; the knock-out
    // clears it, and only level hooks or the catapult's purchase set it again.
    bool active = false;
    int health = kFullHealth;
    Ref<HealthBar> healthBar;
    Ref<Text> countDownTimer;
    Ref<GameObject> counterObj;

    void TakeDamage(int damageValue);
    // Knocked out without touching `health`.
    void Death();

protected:
    // The countdown's part of a frame: shows and counts down the remaining seconds; the first
    // frame after it has run out fires `onBeingReset`, hides the counter and restores full health.
    void CountDownToRestore();

    EventHook onDeath;
    EventHook onBeingReset;
    bool _triggerReset = false;
    float m_remainedToSpawn = 0;

private:
    void Destroyed();
    void ShowHealth();
};
