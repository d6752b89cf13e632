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
    t.Field("numberOfHit", &CustomHitEvents::numberOfHit);
    t.Field("onHitEvent", &CustomHitEvents::onHitEvent);
}

void Resource::Describe(TypeBuilder<Resource>& t) {
    t.Field("active", &Resource::active);
    t.Field("requiredTool", &Resource::requiredTool);
    t.Field("resourceType", &Resource::resourceType);
    t.Field("_resourcePrefab", &Resource::_resourcePrefab).Required();
    t.Field("_resetingDelay", &Resource::_resetingDelay);
    t.Field("_maxHits", &Resource::_maxHits);
    t.Field("_spawnOffset", &Resource::_spawnOffset);
    t.Field("_animator", &Resource::_animator).Required();
    t.State("ResourceHit", &Resource::ResourceHit);
    t.State("m_hits", &Resource::m_hits);
    t.Field("onBeingDestroyed", &Resource::onBeingDestroyed);
    t.Field("onBeingReset", &Resource::onBeingReset);
    t.Field("onGathering", &Resource::onGathering);
    t.Field("customHitEvents", &Resource::customHitEvents);
    t.State("m_push", &Resource::m_push);
    t.Field("onDisablingPush", &Resource::onDisablingPush);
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
    ++m_hits;
    onGathering.Invoke();
    if (CameraShake::Instance) CameraShake::Instance->Shake(0.05f, 0.025f);
    const int count = Random::Range(3, 5);

    for (const CustomHitEvents& e : customHitEvents) {
        if (e.numberOfHit != m_hits) continue;
        e.onHitEvent.Invoke();
        break;
    }

    for (int i = 0; i < count && _resourcePrefab; ++i) {
        // Built with the template's own pose, then moved: the pickup keeps the template's rotation.
        GameObject* go = world().Instantiate(*_resourcePrefab);
        if (!go) break;
        go->transform()->SetPosition(transform()->position() + _spawnOffset);
        auto* pickup = go->GetComponent<DroppedResource>();
        if (pickup) pickup->ownerBackPack = collecter->backpack;
        const int a = Random::Range(-1, 1);
        const int b = Random::Range(-1, 1);
        const Vector3 at = collecter->transform()->position();
        if (pickup) pickup->spawnPose = Vector3(at.x + static_cast<float>(a), at.y, at.z + static_cast<float>(b));
    }

    if (m_hits == _maxHits) {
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
        RemoveFrom(own->resources, this);
        try {
            own->TaskDone();
        } catch (const std::exception&) {
        }
    }
    AiBrain* brain = AiBrain::Instance.get();
    if (!brain) return;
    if (Vector3::Distance(transform()->position(), brain->transform()->position()) >= 4.0f) return;
    RemoveFrom(brain->resources, this);
    if (!brain->HasTaskInProgress() || !IsGathering(brain->inProgressTask.behaviourFunctions)) return;
    try {
        brain->TaskDone();
    } catch (const std::exception&) {
    }
}

void Resource::ResetingResource() {
    onBeingReset.Invoke();
    m_hits = 0;
    if (AiBrain* brain = AiBrain::Instance.get()) {
        bool listed = std::any_of(brain->resources.begin(), brain->resources.end(),
                                  [this](const Ref<Resource>& r) { return r.get() == this; });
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
    m_push = false;
    onDisablingPush.Invoke();
}

void Resource::OnTriggerStay(Collider& other) {
    if (!m_push) return;
    // Along the node's forward, not away from its centre. A velocity: SimpleMove scales it by
    // the step once more.
    if (auto* mover = other.gameObject()->GetComponent<CharacterController>())
        mover->SimpleMove(transform()->forward() * 80.0f * Time::deltaTime());
}
