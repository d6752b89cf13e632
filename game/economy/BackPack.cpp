#include "game/economy/BackPack.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Hash.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

STONEWOOD_COMPONENT(BackPack, "BackPack");
STONEWOOD_RECORD(ResourceGhateringEvent);

const int32_t BackPack::GatherMotion = StringToHash("Gather");

void ResourceGhateringEvent::Describe(TypeBuilder<ResourceGhateringEvent>& t) {
    t.Field("done", &ResourceGhateringEvent::done);
    t.Field("resourceType", &ResourceGhateringEvent::resourceType);
    t.Field("triggerOnEvent", &ResourceGhateringEvent::triggerOnEvent);
    t.Field("onTriggered", &ResourceGhateringEvent::onTriggered);
}

void BackPack::Describe(TypeBuilder<BackPack>& t) {
    t.Field("teamId", &BackPack::teamId);
    t.Field("dontUpdateUi", &BackPack::dontUpdateUi);
    t.Field("stones", &BackPack::stones);
    t.Field("woods", &BackPack::woods);
    t.Field("golds", &BackPack::golds);
    t.Field("irons", &BackPack::irons);
    t.Field("gems", &BackPack::gems);
    t.Field("resourceGatheringCustomEvents", &BackPack::resourceGatheringCustomEvents);
    t.Field("_stoneText", &BackPack::_stoneText);
    t.Field("_woodText", &BackPack::_woodText);
    t.Field("_goldText", &BackPack::_goldText);
    t.Field("_ironText", &BackPack::_ironText);
    t.Field("_stoneInfoObj", &BackPack::_stoneInfoObj);
    t.Field("_woodInfoObj", &BackPack::_woodInfoObj);
    t.Field("_goldInfoObj", &BackPack::_goldInfoObj);
    t.Field("_ironInfoObj", &BackPack::_ironInfoObj);
    t.Field("_backGround1", &BackPack::_backGround1);
    t.Field("_backGround2", &BackPack::_backGround2);
    t.Field("_backGround3", &BackPack::_backGround3);
    t.Field("_backGround4", &BackPack::_backGround4);
    t.Field("_animator", &BackPack::_animator).Required();
    t.State("m_activeInfos", &BackPack::m_activeInfos);
    t.Method("UpdateUi", &BackPack::UpdateUi);
    t.Method("ResetBackPack", &BackPack::ResetBackPack);
}

namespace {
void SetShown(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void SetNumber(const Ref<Text>& text, int value) {
    if (text) text->text = std::to_string(value);
}
}  // namespace

int* BackPack::CounterOf(ResourceType resourceType) {
    switch (resourceType) {
        case ResourceType::Stone: return &stones;
        case ResourceType::Wood: return &woods;
        case ResourceType::Gold: return &golds;
        case ResourceType::Gem: return &gems;
        case ResourceType::Iron: return &irons;
    }
    return nullptr;
}

void BackPack::Start() {
    if (dontUpdateUi) return;
    // Panels of counters that start above zero appear at the first redraw, not here.
    for (auto* go : {&_stoneInfoObj, &_woodInfoObj, &_goldInfoObj, &_ironInfoObj, &_backGround1, &_backGround2,
                     &_backGround3, &_backGround4})
        SetShown(*go, false);
}

void BackPack::AddResource(ResourceType resourceType, int value) {
    if (_animator) _animator->Play(GatherMotion);
    if (int* counter = CounterOf(resourceType)) {
        *counter += value;
        // By index: a hook may touch the list while it runs.
        for (size_t i = 0; i < resourceGatheringCustomEvents.size(); ++i) {
            ResourceGhateringEvent& e = resourceGatheringCustomEvents[i];
            if (e.resourceType != resourceType || e.done || e.triggerOnEvent > *counter) continue;
            e.done = true;
            EventHook hook = e.onTriggered;
            hook.Invoke();
        }
    }
    UpdateUi();
}

bool BackPack::RequestResource(ResourceType resourceType, int amount) {
    int* counter = CounterOf(resourceType);
    if (!counter || *counter < amount) return false;
    *counter -= amount;
    UpdateUi();
    return true;
}

void BackPack::ShowPanel(int count, const Ref<GameObject>& panel) {
    if (!panel) return;
    auto it = std::find(m_activeInfos.begin(), m_activeInfos.end(), panel);
    bool listed = it != m_activeInfos.end();
    if (count > 0 && !listed) {
        panel->SetActive(true);
        m_activeInfos.push_back(panel);
    } else if (count <= 0 && listed) {
        panel->SetActive(false);
        m_activeInfos.erase(it);
    }
}

void BackPack::UpdateUi() {
    if (dontUpdateUi) return;
    ShowPanel(woods, _woodInfoObj);
    ShowPanel(stones, _stoneInfoObj);
    ShowPanel(golds, _goldInfoObj);
    ShowPanel(irons, _ironInfoObj);

    SetNumber(_woodText, woods);
    SetNumber(_goldText, golds);
    SetNumber(_stoneText, stones);
    SetNumber(_ironText, irons);

    const size_t n = m_activeInfos.size();
    if (n >= 1 && n <= 4) {
        SetShown(_backGround1, n == 1);
        SetShown(_backGround2, n == 2);
        SetShown(_backGround3, n == 3);
        SetShown(_backGround4, n == 4);
    }
}

void BackPack::ResetBackPack() {
    stones = 0;
    woods = 0;
    golds = 0;
    irons = 0;
    UpdateUi();
}
