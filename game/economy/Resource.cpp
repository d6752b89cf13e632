/*
 * Runs a node that takes hits, throws out pickups and comes back after a pause. GatherResource
 * carries one hit through feedback, counting, hooks and pickups; the last hit also closes the
 * node, informs the AI brains and schedules ResetingResource. The reset clears the count, puts the
 * node back on the shared brain's list and opens it again. Separately, Pushing raises a flag under
 * which OnTriggerStay moves characters, until DisablePushing lowers it.
 */
#include "game/economy/Resource.h"

#include <algorithm>
#include <exception>

#include "engine/animation/Animator.h"
#include "engine/core/Hash.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/services/Haptics.h"
#include "game/ai/AiBrain.h"
#include "game/economy/BackPack.h"
#include "game/economy/Collector.h"
#include "game/economy/DroppedResource.h"
#include "game/match/SettingsManager.h"
#include "game/presentation/CameraShake.h"

STONEWOOD_COMPONENT(Resource, "Resource");
STONEWOOD_RECORD(CustomHitEvents);

void CustomHitEvents::Describe(TypeBuilder<CustomHitEvents>& t) {
    t.Field("numberOfHit", &CustomHitEvents::numberOfHit)
        .Doc("hit number (counted since the last reset) at which the hook fires");
    t.Field("onHitEvent", &CustomHitEvents::onHitEvent).Doc("fired at that hit");
}

void Resource::Describe(TypeBuilder<Resource>& t) {
    t.Field("active", &Resource::active).Doc("the node accepts hits; cleared when exhausted, set again at reset");
    t.Field("requiredTool", &Resource::requiredTool)
        .Doc("tool a gatherer switches to for this node (Axe: cutting, PickAxe: mining)");
    t.Field("resourceType", &Resource::resourceType)
        .Doc("kind of the node, used by the AI to choose nodes; keep it the same as its pickups'");
    t.Field("_resourcePrefab", &Resource::_resourcePrefab).Required().Doc("pickup template spawned on each hit");
    t.Field("_resetingDelay", &Resource::_resetingDelay).Doc("seconds from exhaustion until the node comes back");
    t.Field("_maxHits", &Resource::_maxHits).Doc("hits that exhaust the node");
    t.Field("_spawnOffset", &Resource::_spawnOffset).Doc("offset from the node where pickups appear, in units");
    t.Field("_animator", &Resource::_animator).Required().Doc("the node's animator, with the state \"Resource Hit\"");
    t.State("ResourceHit", &Resource::ResourceHit).Doc("animator hash of \"Resource Hit\"");
    t.State("m_hits", &Resource::m_hits).Doc("hits taken since the last reset");
    t.Field("onBeingDestroyed", &Resource::onBeingDestroyed).Doc("fired when the node is exhausted");
    t.Field("onBeingReset", &Resource::onBeingReset).Doc("fired when the node comes back");
    t.Field("onGathering", &Resource::onGathering).Doc("fired on every accepted hit");
    t.Field("customHitEvents", &Resource::customHitEvents).Doc("hooks bound to particular hit numbers; may be empty");
    t.State("m_push", &Resource::m_push).Doc("characters in the trigger volume are being pushed");
    t.Field("onDisablingPush", &Resource::onDisablingPush).Doc("fired when the one-second push ends");
    // ResetingResource and DisablePushing are also scheduled further down by these same strings,
    // so a rename has to change both places.
    t.Method("Pushing", &Resource::Pushing);
    t.Method("ResetingResource", &Resource::ResetingResource);
    t.Method("DisablePushing", &Resource::DisablePushing);
}

Resource::Resource() : ResourceHit(StringToHash("Resource Hit")) {}

namespace {
bool IsGathering(BehaviourFunctions f) {
    return f == BehaviourFunctions::GatheringGold || f == BehaviourFunctions::GatheringStone ||
           f == BehaviourFunctions::GatheringWood;
}
// Erases the first match and does nothing when the node is not listed, so it can be called for a
// brain that has already dropped the node.
void RemoveFrom(std::vector<Ref<Resource>>& list, Resource* node) {
    auto it = std::find_if(list.begin(), list.end(), [node](const Ref<Resource>& r) { return r.get() == node; });
    if (it != list.end()) list.erase(it);
}
}  // namespace

void Resource::GatherResource(Collector* collecter) {
    if (!active || !collecter) return;
    if (SettingsManager::Instance && SettingsManager::Instance->_vibration)
        if (Haptics* haptics = Haptics::Current()) haptics->Medium();
    if (_animator) _animator->Play(ResourceHit);
    // Counted before the hooks and the comparisons below, so the first hit after a reset is number
    // 1.
    ++m_hits;
    onGathering.Invoke();
    if (CameraShake::Instance) CameraShake::Instance->Shake(0.05f, 0.025f);
    // The upper bound is excluded, so a hit yields 3 or 4 pickups.
    const int count = Random::Range(3, 5);

    for (const CustomHitEvents& e : customHitEvents) {
        if (e.numberOfHit != m_hits) continue;
        e.onHitEvent.Invoke();
        // One entry at most fires per hit: a later entry with the same number is passed over.
        break;
    }

    for (int i = 0; i < count && _resourcePrefab; ++i) {
        // Built with the template's own pose, then moved: the pickup keeps the template's rotation.
        GameObject* go = world().Instantiate(*_resourcePrefab);
        if (!go) break;
        go->transform()->SetPosition(transform()->position() + _spawnOffset);
        auto* pickup = go->GetComponent<DroppedResource>();
        if (pickup) pickup->ownerBackPack = collecter->backpack;
        // With integer draws that exclude the upper bound, each offset is -1 or 0. The landing
        // point is taken from the gatherer, not the node: for a gatherer at (10, 0, 5), x is 9 or
        // 10 and z is 4 or 5.
        const int a = Random::Range(-1, 1);
        const int b = Random::Range(-1, 1);
        const Vector3 at = collecter->transform()->position();
        if (pickup) pickup->spawnPose = Vector3(at.x + static_cast<float>(a), at.y, at.z + static_cast<float>(b));
    }

    // The count is at least 1 here, so a node with _maxHits at 0 does not run out.
    if (m_hits == _maxHits) {
        // Cleared before the brains and the hook run, so a hit they trigger in turn is refused by
        // the check at the top.
        active = false;
        LeaveAiBrains(collecter);
        onBeingDestroyed.Invoke();
        Invoke("ResetingResource", _resetingDelay);
    }
}

void Resource::LeaveAiBrains(Collector* collecter) {
    // The node's own bookkeeping (destroyed hook, reset) must finish whatever the brains do
    // with the notices, so their failures stop here.
    if (AiBrain* own = collecter->GetComponent<AiBrain>()) {
        // Removed first, so the list no longer holds this node while the brain handles the notice.
        RemoveFrom(own->resources, this);
        try {
            own->TaskDone();
        } catch (const std::exception&) {
        }
    }
    // This may be the same brain as the gatherer's own. It then gets a second notice only if a
    // gathering task is in progress after the first.
    AiBrain* brain = AiBrain::Instance.get();
    if (!brain) return;
    // A brain exactly 4 units away already counts as too far: it keeps the node on its list and
    // hears nothing.
    if (Vector3::Distance(transform()->position(), brain->transform()->position()) >= 4.0f) return;
    RemoveFrom(brain->resources, this);
    // Any of the three gathering tasks qualifies, without comparing it with this node's
    // resourceType.
    if (!brain->HasTaskInProgress() || !IsGathering(brain->inProgressTask.behaviourFunctions)) return;
    try {
        brain->TaskDone();
    } catch (const std::exception&) {
    }
}

void Resource::ResetingResource() {
    // The node is still closed while this hook runs; hits are accepted only after the last line.
    onBeingReset.Invoke();
    m_hits = 0;
    if (AiBrain* brain = AiBrain::Instance.get()) {
        bool listed = std::any_of(brain->resources.begin(), brain->resources.end(),
                                  [this](const Ref<Resource>& r) { return r.get() == this; });
        // A brain that was out of range at exhaustion still lists the node, so adding it
        // unconditionally would create a duplicate that RemoveFrom erases only once.
        if (!listed) brain->resources.push_back(Ref<Resource>(this));
    }
    if (_animator) _animator->Play(ResourceHit);
    active = true;
}

void Resource::Pushing() {
    m_push = true;
    Invoke("DisablePushing", 1.0f);
}

void Resource::DisablePushing() {
    // Lowered before the hook, so a hook that calls Pushing again starts a new push instead of
    // having it cancelled here.
    m_push = false;
    onDisablingPush.Invoke();
}

// The push depends on the step length: with a step of 0.02 s the velocity passed on is 80 * 0.02 =
// 1.6 units per second.
void Resource::OnTriggerStay(Collider& other) {
    if (!m_push) return;
    // Along the node's forward, not away from its centre. A velocity: SimpleMove scales it by
    // the step once more.
    if (auto* mover = other.gameObject()->GetComponent<CharacterController>())
        mover->SimpleMove(transform()->forward() * 80.0f * Time::deltaTime());
}
