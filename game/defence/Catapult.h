#pragma once
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "game/defence/RestorableDefence.h"

class Animator;
class Building;

// The level's siege engine. Unowned it waits to be bought in its purchase zone, which sets
// `teamId` and `active`. Owned, it picks a completed building of the other side, turns toward it
// and starts its "Fire" animation every 3 seconds; the animation's release event calls Fire
// (through CatapultFireEvent), which sends a fireball along a curve onto the target. At 0 health
// it becomes unowned, counts 7 seconds down and is restored to full health.
class Catapult : public RestorableDefence {
public:
    int teamId = 0;
    // Taken when the catapult starts: side 0's buildings and every other side's, in the
    // engine's listing order. They do not change afterwards.
    std::vector<Ref<Building>> team1Buildings;
    std::vector<Ref<Building>> team2Buildings;

    // Switches the target at once; it stays only while it passes the keep test of each frame.
    void SetTarget(Building* building);
    // Launches one fireball at the target. Reached only through the animation event.
    void Fire();

    Building* target() const { return _target.get(); }

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<Catapult>& t);

private:
    std::vector<Ref<Building>>& EnemyBuildings() { return teamId == 0 ? team2Buildings : team1Buildings; }
    bool KeepsTarget() const;
    bool OwnSide(const Building* b) const;

    TemplateRef _fireballPrefab;
    Ref<Transform> _firingTransform;
    Ref<Animator> _catapultAnimator;
    float _lookSpeed = 0;
    Ref<Building> _target;
    float m_attackDelay = 0;
    EventHook onFiring;
};
