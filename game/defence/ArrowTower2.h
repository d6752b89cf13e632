#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

class GameObject;
class HealthBar;
class Text;

// A hireable tower of one side. While hired it shoots an arrow at most once a second at the
// latest enemy character to enter its trigger volume, as long as that character lives. Enemy
// characters hack at it in melee; at 0 health it shows a 7-second countdown and is then
// restored to full health. `hired` (firing) and `active` (a melee target) are switched only by
// level hooks.
class ArrowTower2 : public Component {
public:
    bool hired = false;
    bool active = false;
    int teamId = 0;
    int health = 100;
    Ref<HealthBar> healthBar;
    Ref<Text> countDownTimer;
    Ref<GameObject> counterObj;

    void TakeDamage(int damageValue);
    // Destroyed without touching `health`.
    void Death();
    void Hire() { hired = true; }
    void Dismiss() { hired = false; }
    void Activate() { active = true; }
    void Deactivate() { active = false; }

    Transform* target() const { return _target.get(); }

    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Describe(TypeBuilder<ArrowTower2>& t);

private:
    bool IsEnemy(Collider& other) const;
    bool TargetIsDead() const;
    void Destroyed();
    void ShowHealth();

    TemplateRef _projectilePrefab;
    Ref<Transform> _firingTransform;
    Ref<Transform> _target;
    float m_attackDelay = 0;
    EventHook onDeath;
    EventHook onBeingReset;
    bool _triggerReset = false;
    float m_remainedToSpawn = 0;
};
