#include "app/viewer/SceneExit.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/match/ScoreManager.h"

bool SceneExit::Begin(World&, Widget& w) {
    if (Leaving()) return true;
    const ScoreManager* score = ScoreManager::Instance.get();
    auto* button = dynamic_cast<Button*>(&w);
    if (!score || !(score->won || score->lost) || !button || !button->interactable) return false;
    m_button = button;
    m_frame = 0;
    m_clicked = false;
    return true;
}

Button* SceneExit::Step(bool sceneBegan) {
    if (!Leaving()) return nullptr;
    if (m_clicked && (sceneBegan || m_frame >= kFadeFrames + kHoldFrames)) {
        m_frame = -1;
        return nullptr;
    }
    ++m_frame;
    if (m_clicked || m_frame < kFadeFrames) return nullptr;
    m_clicked = true;
    return m_button.get();
}

float SceneExit::Darkness() const {
    if (!Leaving()) return 0;
    return std::clamp(static_cast<float>(m_frame) / kFadeFrames, 0.0f, 1.0f);
}
