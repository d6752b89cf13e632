#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Template.h"
#include "game/economy/ResourceType.h"
#include "game/economy/ToolTypes.h"

class Animator;
class Collector;

// A hook bound to one hit number of a node (the value of the hit counter after the hit).
struct CustomHitEvents {
    int numberOfHit = 0;
    EventHook onHitEvent;

    static const char* TypeName() { return "CustomHitEvents"; }
    static void Describe(TypeBuilder<CustomHitEvents>& t);
};

// A rock, tree or vein that a gathering sensor hits. Each hit throws out pickups for the
// gatherer; after `_maxHits` hits the node is exhausted and comes back after `_resetingDelay`.
class Resource : public Component {
public:
    Resource();

    bool active = true;
    ToolTypes requiredTool = ToolTypes::PickAxe;
    ResourceType resourceType = ResourceType::Stone;
    const int32_t ResourceHit;
    EventHook onDisablingPush;

    void GatherResource(Collector* collecter);
    // Pushes characters standing in the node's trigger volume along its forward for a second.
    void Pushing();

    void OnTriggerStay(Collider& other) override;

    int hits() const { return m_hits; }
    bool pushing() const { return m_push; }

    static void Describe(TypeBuilder<Resource>& t);

private:
    void ResetingResource();
    void DisablePushing();
    void LeaveAiBrains(Collector* collecter);

    TemplateRef _resourcePrefab;
    float _resetingDelay = 0;
    int _maxHits = 0;
    Vector3 _spawnOffset;
    Ref<Animator> _animator;
    int m_hits = 0;
    EventHook onBeingDestroyed;
    EventHook onBeingReset;
    EventHook onGathering;
    std::vector<CustomHitEvents> customHitEvents;
    bool m_push = false;
};
