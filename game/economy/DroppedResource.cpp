/*
 * Moves a pickup through two phases and credits a backpack at the end. The Spawning routine only
 * switches two flags on a timer, while Update reads them each frame and does the moving. The
 * trigger handler can name a new owner at any time, and Update follows whichever owner is set at
 * that moment. Arrival leads to Collect, which adds the amount and destroys the object.
 */
#include "game/economy/DroppedResource.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/services/Haptics.h"
#include "game/economy/BackPack.h"
#include "game/economy/CollectableScoreVisualizer.h"
#include "game/economy/Collector.h"
#include "game/match/SettingsManager.h"

STONEWOOD_COMPONENT(DroppedResource, "DroppedResource");

void DroppedResource::Describe(TypeBuilder<DroppedResource>& t) {
    // Only a character takes a pickup: a pile of them never tells each other anything.
    t.HearsTriggersOnlyFrom<Collector>();
    t.Field("dontCollectAutomaticly", &DroppedResource::dontCollectAutomaticly)
        .Doc("true: the pickup stays put when created until a collector touches it");
    t.State("_moveToDroppedPose", &DroppedResource::_moveToDroppedPose).Doc("flying to its drop position");
    t.State("_moveToPlayerPose", &DroppedResource::_moveToPlayerPose).Doc("flying to its owner's backpack");
    t.Field("moveSpeed", &DroppedResource::moveSpeed).Doc("flight speed in units per second");
    t.Field("_maxValue", &DroppedResource::_maxValue).Doc("upper bound of the amount given, excluded");
    t.Field("_minValue", &DroppedResource::_minValue).Doc("lower bound of the amount given, included");
    t.Field("_scoreVisualizer", &DroppedResource::_scoreVisualizer).Required()
        .Doc("score pop-up template shown when the pickup arrives");
    t.Field("_resourceType", &DroppedResource::_resourceType).Doc("the kind of resource added to the backpack");
    t.State("ownerBackPack", &DroppedResource::ownerBackPack)
        .Doc("backpack the pickup flies to; none until a node or a collector gives it one");
    t.State("spawnPose", &DroppedResource::spawnPose).Doc("position the pickup drops to first");
    t.Routine("Spawning", &DroppedResource::Spawning);
}

void DroppedResource::OnEnable() {
    // With `dontCollectAutomaticly` set, neither flag is raised here, so Update leaves the pickup
    // where it is until OnTriggerEnter starts the flight.
    if (!dontCollectAutomaticly) StartRoutine("Spawning");
}

Routine DroppedResource::Spawning() {
    _moveToDroppedPose = true;
    _moveToPlayerPose = false;
    co_await WaitSeconds{0.8f};
    _moveToDroppedPose = false;
    // Raised even when there is no owner yet; Update then keeps the pickup in place until a
    // collector supplies one.
    _moveToPlayerPose = true;
    co_await NextFrame{};
}

void DroppedResource::Update() {
    Transform* t = transform();
    const float step = moveSpeed * Time::deltaTime();
    if (_moveToDroppedPose) {
        // No arrival test: it rests at the drop position until the routine switches it over.
        t->SetPosition(Vector3::MoveTowards(t->position(), spawnPose, step));
        // The drop phase takes precedence: a collector touching the pickup now becomes its owner
        // at once, but the flight to it starts only after the routine clears this flag.
        return;
    }
    if (!_moveToPlayerPose || !ownerBackPack) return;
    BackPack& backpack = *ownerBackPack;
    // Read anew every frame, so the pickup follows a moving backpack.
    Vector3 target = backpack.transform()->position();
    t->SetPosition(Vector3::MoveTowards(t->position(), target, step));
    // Tested after the move, so a pickup that comes within 0.3 units is collected in the same
    // frame.
    if (Vector3::Distance(t->position(), target) < 0.3f) Collect(backpack);
}

void DroppedResource::Collect(BackPack& backpack) {
    if (gameObject()->IsDestroying()) return;  // already counted this frame
    if (backpack.teamId == 0 && SettingsManager::Instance && SettingsManager::Instance->_vibration)
        if (Haptics* haptics = Haptics::Current()) haptics->Light();
    // The upper bound is excluded: 1 and 4 give 1, 2 or 3. The amount is drawn once, so the pop-up
    // shows exactly what the backpack received.
    const int amount = Random::Range(_minValue, _maxValue);
    backpack.AddResource(_resourceType, amount);
    // Only team 0 gets the vibration and the pop-up; other teams are credited silently.
    if (backpack.teamId == 0 && _scoreVisualizer) {
        const float r1 = Random::Range(-0.5f, 0.5f);
        const float r2 = Random::Range(-0.5f, 0.5f);
        Vector3 at = backpack.transform()->position() + Vector3(r1, 1.25f, r2);
        // Four zeros: the pop-up turns itself toward the camera every frame anyway.
        GameObject* popUp = world().Instantiate(*_scoreVisualizer, at, Quaternion(0, 0, 0, 0));
        if (popUp)
            if (auto* visualizer = popUp->GetComponent<CollectableScoreVisualizer>())
                visualizer->SetScore(amount, _resourceType);
    }
    Destroy(gameObject());
}

void DroppedResource::OnTriggerEnter(Collider& other) {
    // No team test: whoever touches a pickup takes it, also one already flying to someone else.
    if (auto* collector = other.gameObject()->GetComponent<Collector>()) {
        // Replaces any earlier owner. If the collector has no backpack set, the pickup is left
        // without an owner and Update holds it still until another collector touches it.
        ownerBackPack = collector->backpack;
        _moveToPlayerPose = true;
    }
}
