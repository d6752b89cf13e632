/*
 * Runs the exit on one frame count, which is -1 when idle and 0 once Begin accepts a press. Step
 * advances it and hands the button back once, when the count reaches 20. Darkness follows the same
 * count.
 */
#include "app/viewer/SceneExit.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/WidgetVisitor.h"
#include "game/match/ScoreManager.h"

bool SceneExit::Begin(World&, Widget& w) {
    if (Leaving()) return true;
    const ScoreManager* score = ScoreManager::Instance.get();
    // Only a button that takes presses is a way out (a toggle on the end screen is not).
    bool wayOut = false;
    VisitWidget(w, [&](const Button& b) { wayOut = b.interactable; });
    if (!score || !(score->won || score->lost) || !wayOut) return false;
    m_button = &w;
    m_frame = 0;
    m_clicked = false;
    return true;
}

Widget* SceneExit::Step(bool sceneBegan) {
    if (!Leaving()) return nullptr;
    // A scene that begins before the click does not end the fade; after it, the black lifts at a
    // count of 260 at the latest.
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
