/*
 * Aims and fires a hired tower. The trigger callbacks set and clear `_target`, and Update reads it
 * each frame: it turns the launch point toward the target, launches an arrow once the delay has
 * passed, and then hands over to the base class's restore countdown. Arrows are started with the
 * launch point's position and rotation, so aiming has to come before launching. Hits, the
 * knock-out and the restore come from RestorableDefence.
 */
#include "game/defence/ArrowTower2.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/characters/EnemyController.h"
#include "game/characters/HealthBar.h"
#include "game/characters/PlayerMovement.h"
#include "game/economy/Collector.h"

STONEWOOD_COMPONENT(ArrowTower2, "ArrowTower2");

namespace {
// Least time between two arrows, in seconds of the game clock.
constexpr float kFireInterval = 1.0f;
}  // namespace

void ArrowTower2::Describe(TypeBuilder<ArrowTower2>& t) {
    t.Field("hired", &ArrowTower2::hired).Doc("the tower fires only while true; set by Hire, cleared by Dismiss");
    t.Field("active", &ArrowTower2::active)
        .Doc("the tower stands and enemy sensors may strike it; set by Activate, cleared by Deactivate and on destruction");
    t.Field("teamId", &ArrowTower2::teamId).Doc("owning side: 0 player, 1 opponent");
    t.Field("health", &ArrowTower2::health).Doc("current health; 100 after each restore");
    t.Field("healthBar", &ArrowTower2::healthBar).Required().Doc("bar that shows the health");
    t.Field("countDownTimer", &ArrowTower2::countDownTimer).Required()
        .Doc("text that shows the whole seconds left until the restore");
    t.Field("counterObj", &ArrowTower2::counterObj).Required().Doc("countdown panel, shown while the countdown runs");
    t.Field("_projectilePrefab", &ArrowTower2::_projectilePrefab).Required()
        .Doc("arrow template, with an ArrowProjectile and a trigger volume");
    t.Field("_firingTransform", &ArrowTower2::_firingTransform).Required()
        .Doc("launch point, turned toward the target; arrows start at its position and rotation");
    t.State("_target", &ArrowTower2::_target).Doc("the enemy character under fire, or none");
    t.State("m_attackDelay", &ArrowTower2::m_attackDelay)
        .Doc("game-clock time (seconds) after which the next arrow may be fired");
    t.Field("onDeath", &ArrowTower2::onDeath).Doc("fired when the tower is destroyed");
    t.Field("onBeingReset", &ArrowTower2::onBeingReset).Doc("fired when the tower is restored");
    t.State("_triggerReset", &ArrowTower2::_triggerReset).Doc("the restore after the last countdown has run");
    t.State("m_remainedToSpawn", &ArrowTower2::m_remainedToSpawn).Doc("seconds left on the restore countdown");
    t.Method("TakeDamage", &ArrowTower2::TakeDamage);
    t.Method("Death", &ArrowTower2::Death);
    t.Method("Hire", &ArrowTower2::Hire);
    t.Method("Dismiss", &ArrowTower2::Dismiss);
    t.Method("Activate", &ArrowTower2::Activate);
    t.Method("Deactivate", &ArrowTower2::Deactivate);
}

// An object without a Collector of its own is never an enemy, so whatever else crosses the volume
// leaves the target alone. The sides are compared at the moment of the call; a later change of
// `teamId` does not re-judge a target already held.
bool ArrowTower2::IsEnemy(Collider& other) const {
    Collector* c = other.gameObject()->GetComponent<Collector>();
    return c && c->teamId != teamId;
}

void ArrowTower2::OnTriggerEnter(Collider& other) {
    // The newest enemy in range is the target.
    if (IsEnemy(other)) _target = other.transform();
}

void ArrowTower2::OnTriggerExit(Collider& other) {
    // Any enemy leaving clears the target, even one that was not targeted.
    if (IsEnemy(other)) _target = nullptr;
}

// Needs a set `_target`, which Update tests first. The enemy controller is asked before the player
// controller, and a character with neither, or without a Collector, counts as alive.
bool ArrowTower2::TargetIsDead() const {
    Collector* c = _target->gameObject()->GetComponent<Collector>();
    if (!c) return false;
    if (c->enemyController && c->enemyController->dead) return true;
    return c->playerController && c->playerController->dead;
}

void ArrowTower2::Update() {
    if (_target && hired) {
        // A dead target freezes the whole step, the restore countdown included.
        if (TargetIsDead()) return;
        // Only the launch point turns, not the tower itself.
        if (_firingTransform) _firingTransform->LookAt(_target->position());
        const float now = Time::time();
        // Firing depends on `hired` alone: a destroyed tower that is still hired shoots on.
        if (m_attackDelay < now && _projectilePrefab && _firingTransform) {
            // The arrow takes its direction here and is not steered later, even if the target
            // moves or changes.
            world().Instantiate(*_projectilePrefab, _firingTransform->position(), _firingTransform->rotation());
            world().log.Info("Firing arrow");
            // Holds a time, not a duration: a shot at 12.3 sets 13.3, and the next goes in the
            // first frame later than that. A new target or a quick Dismiss and Hire does not
            // shorten the wait.
            m_attackDelay = now + kFireInterval;
        }
    }

    // Outside the `hired` test, so a tower without a target or without an owner's hire is still
    // restored.
    CountDownToRestore();
}
