/*
 * Keeps a character's resource counts and mirrors them on screen. Additions and successful
 * withdrawals both find their counter through CounterOf, change it with saturating arithmetic and
 * end in UpdateUi; an addition also plays the gather animation and runs the milestones. UpdateUi
 * has ShowPanel bring m_activeInfos in step with the counters, and the size of that list then
 * picks the background.
 */
#include "game/economy/BackPack.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Hash.h"
#include "engine/core/Saturate.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

STONEWOOD_COMPONENT(BackPack, "BackPack");
STONEWOOD_RECORD(ResourceGhateringEvent);

const int32_t BackPack::GatherMotion = StringToHash("Gather");

void ResourceGhateringEvent::Describe(TypeBuilder<ResourceGhateringEvent>& t) {
    t.Field("done", &ResourceGhateringEvent::done)
        .Doc("set when the milestone fires; a done milestone never fires again (set it to switch one off)");
    t.Field("resourceType", &ResourceGhateringEvent::resourceType).Doc("the counter this milestone watches");
    t.Field("triggerOnEvent", &ResourceGhateringEvent::triggerOnEvent)
        .Doc("amount the watched counter must reach after an addition of its kind; 0 or less fires at the first addition");
    t.Field("onTriggered", &ResourceGhateringEvent::onTriggered).Doc("fired once, when the milestone is reached");
}

void BackPack::Describe(TypeBuilder<BackPack>& t) {
    t.Field("teamId", &BackPack::teamId).Doc("side of the carrier: 0 player, 1 opponent");
    t.Field("dontUpdateUi", &BackPack::dontUpdateUi)
        .Doc("true for a backpack with no on-screen counters; the display objects are then never touched");
    t.Field("stones", &BackPack::stones).Doc("stone held; the level value is the starting amount");
    t.Field("woods", &BackPack::woods).Doc("wood held; the level value is the starting amount");
    t.Field("golds", &BackPack::golds).Doc("gold held; the level value is the starting amount");
    t.Field("irons", &BackPack::irons).Doc("iron held; the level value is the starting amount");
    t.Field("gems", &BackPack::gems).Doc("gems held (no counter panel; kept by ResetBackPack)");
    t.Field("resourceGatheringCustomEvents", &BackPack::resourceGatheringCustomEvents)
        .Doc("milestones checked in order after each addition; may be empty");
    t.Field("_stoneText", &BackPack::_stoneText).Doc("text that shows the stone count");
    t.Field("_woodText", &BackPack::_woodText).Doc("text that shows the wood count");
    t.Field("_goldText", &BackPack::_goldText).Doc("text that shows the gold count");
    t.Field("_ironText", &BackPack::_ironText).Doc("text that shows the iron count");
    t.Field("_stoneInfoObj", &BackPack::_stoneInfoObj).Doc("stone counter panel, shown while stone is above zero");
    t.Field("_woodInfoObj", &BackPack::_woodInfoObj).Doc("wood counter panel, shown while wood is above zero");
    t.Field("_goldInfoObj", &BackPack::_goldInfoObj).Doc("gold counter panel, shown while gold is above zero");
    t.Field("_ironInfoObj", &BackPack::_ironInfoObj).Doc("iron counter panel, shown while iron is above zero");
    t.Field("_backGround1", &BackPack::_backGround1).Doc("panel background shown while one counter panel is visible");
    t.Field("_backGround2", &BackPack::_backGround2).Doc("panel background shown while two counter panels are visible");
    t.Field("_backGround3", &BackPack::_backGround3)
        .Doc("panel background shown while three counter panels are visible");
    t.Field("_backGround4", &BackPack::_backGround4)
        .Doc("panel background shown while four counter panels are visible");
    t.Field("_animator", &BackPack::_animator).Required()
        .Doc("the carrier's animator; plays \"Gather\" on every addition");
    t.State("m_activeInfos", &BackPack::m_activeInfos).Doc("counter panels now shown, in the order they appeared");
    t.Method("UpdateUi", &BackPack::UpdateUi);
    t.Method("ResetBackPack", &BackPack::ResetBackPack);
}

namespace {
// The display references are optional, so an unset one is skipped.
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
    // For such a value AddResource still plays the animation and redraws but counts nothing, and
    // RequestResource refuses.
    return nullptr;
}

// Hides the panels without touching m_activeInfos. That list is still empty then, so ShowPanel
// treats each panel as hidden and can open it later.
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
        *counter = Saturate::Add(*counter, value);
        // By index: a hook may touch the list while it runs.
        for (size_t i = 0; i < resourceGatheringCustomEvents.size(); ++i) {
            ResourceGhateringEvent& e = resourceGatheringCustomEvents[i];
            // The counter is read again for each milestone, so a hook that spends resources can
            // keep later ones from firing. With a threshold of 10, going from 8 to 11 fires, and
            // so does landing on exactly 10.
            if (e.resourceType != resourceType || e.done || e.triggerOnEvent > *counter) continue;
            // Set before the hook runs, so a hook that adds the same resource cannot fire this
            // milestone again from inside itself.
            e.done = true;
            // Invoked from a copy, because a hook that changes the list may move or remove the
            // element `e` refers to. Nothing uses `e` after this line.
            EventHook hook = e.onTriggered;
            hook.Invoke();
        }
    }
    // Runs after the milestones, so the display includes whatever their hooks added or took.
    UpdateUi();
}

bool BackPack::RequestResource(ResourceType resourceType, int amount) {
    int* counter = CounterOf(resourceType);
    // Holding exactly the amount is enough: 5 held and 5 asked leaves 0. A refusal returns before
    // the redraw.
    if (!counter || *counter < amount) return false;
    *counter = Saturate::Sub(*counter, amount);
    UpdateUi();
    return true;
}

// Membership in m_activeInfos stands for "shown", so a panel is switched only when its counter
// crosses zero, not at every redraw. An unset panel never enters the list and so does not count
// towards the background.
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
    // When several panels open in the same redraw, this call order decides their order in
    // m_activeInfos.
    ShowPanel(woods, _woodInfoObj);
    ShowPanel(stones, _stoneInfoObj);
    ShowPanel(golds, _goldInfoObj);
    ShowPanel(irons, _ironInfoObj);

    SetNumber(_woodText, woods);
    SetNumber(_goldText, golds);
    SetNumber(_stoneText, stones);
    SetNumber(_ironText, irons);

    const size_t n = m_activeInfos.size();
    // The panels must be brought up to date first, since their number selects the background: with
    // wood and gold above zero, n is 2, so the second is shown and the other three are hidden.
    if (n >= 1 && n <= 4) {
        SetShown(_backGround1, n == 1);
        SetShown(_backGround2, n == 2);
        SetShown(_backGround3, n == 3);
        SetShown(_backGround4, n == 4);
    }
}

// Milestones keep their `done` flags, so one that has fired stays silent when the counter fills
// again. The redraw closes the panels of the emptied counters.
void BackPack::ResetBackPack() {
    stones = 0;
    woods = 0;
    golds = 0;
    irons = 0;
    UpdateUi();
}
