#pragma once
#include <memory>
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Routine.h"

class ReviewClient;

// The state of the match in one level scene: started, won, lost. Turns start, win and loss
// into their reports, the persisted next scene and the level's hooks; marks each scene as
// played; offers the replay and next-level entry points for buttons.
class ScoreManager : public Component {
public:
    static Ref<ScoreManager> Instance;

    std::string sceneToLoad;
    // Made when the component starts; the review routine talks through it.
    std::shared_ptr<ReviewClient> _reviewClient;
    // Set by StartGame, Win and Lose; never cleared while the scene lives.
    bool started = false;
    bool won = false;
    bool lost = false;
    EventHook onStart;
    EventHook onWin;
    EventHook onLost;
    EventHook onPlayedMoreThanOnce;

    void StartGame();
    void Win();
    void Lose();
    void RestartScene();
    void LoadNewScene();

    void OnEnable() override;
    void Start() override;

    static void Describe(TypeBuilder<ScoreManager>& t);

private:
    Routine ShowAppReview();
};
