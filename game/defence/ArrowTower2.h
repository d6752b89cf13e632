#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

class GameObject;
class HealthBar;
class Text;

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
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

    static void Describe(TypeBuilder<ArrowTower2>& t);

private:
    TemplateRef _projectilePrefab;
    Ref<Transform> _firingTransform;
    Ref<Transform> _target;
    float m_attackDelay = 0;
    EventHook onDeath;
    EventHook onBeingReset;
    bool _triggerReset = false;
    float m_remainedToSpawn = 0;
};
