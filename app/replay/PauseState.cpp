/*
 * Answers whether the game is paused from the settings panel, which is looked up again at each
 * call through the toggles of SettingsManager. Where no panel is found, the m_open flag stands in
 * for it, and Open, Close and Toggle make the same choice.
 */
#include "app/replay/PauseState.h"

#include "engine/scene/World.h"
#include "engine/ui/Toggle.h"
#include "game/match/SettingsManager.h"

GameObject* PauseState::SettingsPanel(World&) {
    SettingsManager* settings = SettingsManager::Instance.get();
    if (!settings) return nullptr;
    ::Toggle* toggles[] = {settings->music_on_off.get(), settings->audio_on_off.get(), settings->vibration_on_off.get()};
    ::Toggle* first = nullptr;
    for (::Toggle* t : toggles)
        if (t && !first) first = t;
    if (!first) return nullptr;
    // The nearest object above the first toggle that holds all of them.
    for (Transform* up = first->transform()->parent(); up; up = up->parent()) {
        // Missing toggles do not count. With a single toggle present, its direct parent is the
        // panel.
        bool all = true;
        for (::Toggle* t : toggles) {
            if (!t) continue;
            bool under = false;
            for (Transform* p = t->transform(); p && !under; p = p->parent()) under = p == up;
            all = all && under;
        }
        if (all) return up->gameObject();
    }
    return nullptr;
}

bool PauseState::IsPaused(World& world) const {
    if (GameObject* panel = SettingsPanel(world)) return panel->activeInHierarchy();
    return m_open;
}

void PauseState::Open(World& world) {
    if (GameObject* panel = SettingsPanel(world)) panel->SetActive(true);
    else m_open = true;
}

void PauseState::Close(World& world) {
    if (GameObject* panel = SettingsPanel(world)) panel->SetActive(false);
    // Cleared even when a panel was hidden, so a pause opened in a scene without a panel does not
    // return in a later one.
    m_open = false;
}

void PauseState::Toggle(World& world) {
    if (IsPaused(world)) Close(world);
    else Open(world);
}
