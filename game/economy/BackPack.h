#pragma once
#include <cstdint>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "game/economy/ResourceType.h"

class Animator;
class GameObject;
class Text;

// A milestone on one counter: fires its hook once, the first time an addition of its kind leaves
// the counter at or above the threshold.
struct ResourceGhateringEvent {
    bool done = false;
    ResourceType resourceType = ResourceType::Stone;
    int triggerOnEvent = 0;
    EventHook onTriggered;

    static const char* TypeName() { return "ResourceGhateringEvent"; }
    static void Describe(TypeBuilder<ResourceGhateringEvent>& t);
};

// A character's inventory: one counter per resource kind, optionally mirrored on the player's
// on-screen counter panels.
class BackPack : public Component {
public:
    int teamId = 0;
    bool dontUpdateUi = false;
    int stones = 0;
    int woods = 0;
    int golds = 0;
    int irons = 0;
    int gems = 0;
    std::vector<ResourceGhateringEvent> resourceGatheringCustomEvents;
    Ref<Animator> _animator;

    static const int32_t GatherMotion;

    void AddResource(ResourceType resourceType, int value);
    // Takes `amount` from the counter if it holds that much; otherwise changes nothing.
    bool RequestResource(ResourceType resourceType, int amount);
    void UpdateUi();
    // Empties stone, wood, gold and iron; gems are kept.
    void ResetBackPack();

    // The counter of a kind, or null for a value outside the enumeration.
    int* CounterOf(ResourceType resourceType);

    void Start() override;

    static void Describe(TypeBuilder<BackPack>& t);

private:
    void ShowPanel(int count, const Ref<GameObject>& panel);

    Ref<Text> _stoneText;
    Ref<Text> _woodText;
    Ref<Text> _goldText;
    Ref<Text> _ironText;
    Ref<GameObject> _stoneInfoObj;
    Ref<GameObject> _woodInfoObj;
    Ref<GameObject> _goldInfoObj;
    Ref<GameObject> _ironInfoObj;
    Ref<GameObject> _backGround1;
    Ref<GameObject> _backGround2;
    Ref<GameObject> _backGround3;
    Ref<GameObject> _backGround4;
    std::vector<Ref<GameObject>> m_activeInfos;
};
