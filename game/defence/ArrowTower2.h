#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "game/defence/RestorableDefence.h"

// A hireable tower of one side. While hired it shoots an arrow at most once a second at the
// latest enemy character to enter its trigger volume, as long as that character lives. Enemy
// characters hack at it in melee; at 0 health it shows a 7-second countdown and is then
// restored to full health. `hired` (firing) and `active` (a melee target) are switched only by
// level hooks.
class ArrowTower2 : public RestorableDefence {
public:
    bool hired = false;
    int teamId = 0;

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

    TemplateRef _projectilePrefab;
    Ref<Transform> _firingTransform;
    Ref<Transform> _target;
    float m_attackDelay = 0;
};
