#include "game/defence/Catapult.h"

#include "engine/animation/Animator.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/construction/Building.h"
#include "game/presentation/CurveMovement.h"
#include "game/presentation/CurveVisualizer.h"

STONEWOOD_COMPONENT(Catapult, "Catapult");

namespace {
// Seconds from the start of one shot to the start of the next; the delay until the fireball's
// release is not added.
constexpr float kShotInterval = 3.0f;

bool Built(const Building& b) { return b.IsStanding(); }
}  // namespace

void Catapult::Describe(TypeBuilder<Catapult>& t) {
    t.Field("active", &Catapult::active).Doc("owned and standing; targeting and firing happen only while true");
    t.Field("teamId", &Catapult::teamId).Doc("owning side: 0 player, 1 opponent; a purchase sets it to the buyer's");
    t.Field("health", &Catapult::health).Doc("current health; 100 after each restore");
    t.Field("healthBar", &Catapult::healthBar).Required().Doc("bar that shows the health");
    t.Field("countDownTimer", &Catapult::countDownTimer).Required()
        .Doc("text that shows the whole seconds left until the restore");
    t.Field("counterObj", &Catapult::counterObj).Required().Doc("countdown panel, shown while the countdown runs");
    t.Field("_fireballPrefab", &Catapult::_fireballPrefab).Required()
        .Doc("fireball template, flown along a curve by its CurveVisualizer");
    t.Field("_firingTransform", &Catapult::_firingTransform).Required()
        .Doc("launch point; fireballs start at its position and rotation");
    t.Field("_catapultAnimator", &Catapult::_catapultAnimator).Required()
        .Doc("the catapult's animator; its \"Fire\" animation releases the shot");
    t.Field("_lookSpeed", &Catapult::_lookSpeed).Doc("how fast the catapult turns toward its target, per second");
    t.State("_target", &Catapult::_target).Doc("the building under fire, or none");
    t.Field("team1Buildings", &Catapult::team1Buildings).Doc("the player's buildings (side 0), collected at start");
    t.Field("team2Buildings", &Catapult::team2Buildings).Doc("the opponent's buildings (side 1), collected at start");
    t.State("m_attackDelay", &Catapult::m_attackDelay)
        .Doc("game-clock time (seconds) after which the next shot may start");
    t.Field("onFiring", &Catapult::onFiring).Doc("fired when a shot starts");
    t.Field("onDeath", &Catapult::onDeath).Doc("fired when the catapult is destroyed");
    t.Field("onBeingReset", &Catapult::onBeingReset).Doc("fired when the catapult's health is restored");
    t.State("_triggerReset", &Catapult::_triggerReset).Doc("the restore after the last countdown has run");
    t.State("m_remainedToSpawn", &Catapult::m_remainedToSpawn).Doc("seconds left on the restore countdown");
    t.Method("TakeDamage", &Catapult::TakeDamage);
    t.Method("Death", &Catapult::Death);
    t.Method("Fire", &Catapult::Fire);
}

// Every side other than 0 lands in the second list. The lists hold unfinished buildings too,
// because completion changes during play and is tested when a target is chosen.
void Catapult::Start() {
    // Whatever the level data listed is replaced by the scene's buildings.
    team1Buildings.clear();
    team2Buildings.clear();
    for (Building* b : FindObjectsOfType<Building>())
        if (b->teamId == 0) team1Buildings.push_back(b);
    for (Building* b : FindObjectsOfType<Building>())
        if (b->teamId != 0) team2Buildings.push_back(b);
}

// Decides each frame whether the current target may stay. The side is tested again because a
// purchase can change the catapult's own `teamId`: a target of side 1 is dropped once side 1 owns
// the catapult. The upgrade list must be tested for being empty before its first entry is read,
// and a building with no upgrades is not kept.
bool Catapult::KeepsTarget() const {
    const Building* b = _target.get();
    if (!b || b->teamId == teamId || b->health <= 0 || !Built(*b)) return false;
    // A destroyed building goes back to its first, unfinished stage; a later unfinished stage
    // is not a target either.
    return !b->upgrades.empty() && b->upgrades.front().done;
}

void Catapult::Update() {
    CountDownToRestore();

    if (!active) return;

    std::vector<Ref<Building>>& list = EnemyBuildings();
    if (!KeepsTarget()) {
        // The first completed building in list order; nothing else is tested here. Without one
        // the old target stays.
        for (const Ref<Building>& b : list)
            if (b && Built(*b)) {
                _target = b;
                break;
            }
    }
    // Re-selection finding nothing leaves the old target, which may be a building of the side
    // that owns the catapult now (aimed at while the other side owned it, or pushed on it before
    // a purchase). A catapult never bombards its own side: it has no target then.
    if (OwnSide(_target.get())) _target = Ref<Building>();
    Building* target = _target.get();
    if (!target) return;

    const Vector3 to = target->transform()->position() - transform()->position();
    const Quaternion want = Quaternion::LookRotation(to);
    transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), want, _lookSpeed * Time::deltaTime()));

    if (Built(*target)) {
        const float now = Time::time();
        if (m_attackDelay < now) {
            if (_catapultAnimator) _catapultAnimator->Play("Fire");
            onFiring.Invoke();
            m_attackDelay = now + kShotInterval;
        }
    } else {
        // Nothing completed to shoot at: the last unfinished building in list order is aimed at
        // instead, and no shot starts.
        for (const Ref<Building>& b : list)
            if (b && !Built(*b)) _target = b;
    }
}

// The building is not tested here; null simply makes the next active Update choose one.
void Catapult::SetTarget(Building* building) { _target = building; }

bool Catapult::OwnSide(const Building* b) const { return b && b->teamId == teamId; }

void Catapult::Fire() {
    Building* target = _target.get();
    if (!target || OwnSide(target) || !_fireballPrefab || !_firingTransform) return;
    GameObject* fireball =
        world().Instantiate(*_fireballPrefab, _firingTransform->position(), _firingTransform->rotation());
    if (!fireball) return;
    // The flight's end is fixed at launch: a later change of target does not steer it.
    CurveVisualizer* visual = fireball->GetComponent<CurveVisualizer>();
    CurveMovement* flight = visual ? visual->curveMovement.get() : nullptr;
    if (flight && flight->endPoint) flight->endPoint->SetPosition(target->transform()->position());
}
