#pragma once
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

class Animator;
class Building;
class GameObject;
class HealthBar;
class Text;

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class Catapult : public Component {
public:
    bool active = false;
    int teamId = 0;
    int health = 100;
    Ref<HealthBar> healthBar;
    Ref<Text> countDownTimer;
    Ref<GameObject> counterObj;
    std::vector<Ref<Building>> team1Buildings;
    std::vector<Ref<Building>> team2Buildings;

    void TakeDamage(int damageValue);
    void Death();
    void SetTarget(Building* building);
    void Fire();

    static void Describe(TypeBuilder<Catapult>& t);

private:
    TemplateRef _fireballPrefab;
    Ref<Transform> _firingTransform;
    Ref<Animator> _catapultAnimator;
    float _lookSpeed = 0;
    Ref<Building> _target;
    float m_attackDelay = 0;
    EventHook onFiring;
    EventHook onDeath;
    EventHook onBeingReset;
    bool _triggerReset = false;
    float m_remainedToSpawn = 0;
};
