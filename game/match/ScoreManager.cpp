#include "game/match/ScoreManager.h"

#include "engine/scene/World.h"

STONEWOOD_COMPONENT(ScoreManager, "ScoreManager");

Ref<ScoreManager> ScoreManager::Instance;

void ScoreManager::Describe(TypeBuilder<ScoreManager>& t) {
    t.Field("sceneToLoad", &ScoreManager::sceneToLoad);
    t.State("started", &ScoreManager::started);
    t.State("won", &ScoreManager::won);
    t.State("lost", &ScoreManager::lost);
    t.Field("onStart", &ScoreManager::onStart);
    t.Field("onWin", &ScoreManager::onWin);
    t.Field("onLost", &ScoreManager::onLost);
    t.Field("onPlayedMoreThanOnce", &ScoreManager::onPlayedMoreThanOnce);
    t.Method("StartGame", &ScoreManager::StartGame);
    t.Method("Win", &ScoreManager::Win);
    t.Method("Lose", &ScoreManager::Lose);
    t.Method("RestartScene", &ScoreManager::RestartScene);
    t.Method("LoadNewScene", &ScoreManager::LoadNewScene);
    t.Routine("ShowAppReview", &ScoreManager::ShowAppReview);
}

void ScoreManager::OnEnable() { Instance = this; }

void ScoreManager::Start() {}

void ScoreManager::StartGame() {
    started = true;
    onStart.Invoke();
}

void ScoreManager::Win() {
    won = true;
    onWin.Invoke();
}

void ScoreManager::Lose() {
    lost = true;
    onLost.Invoke();
}

void ScoreManager::RestartScene() { world().LoadScene(world().sceneName); }

void ScoreManager::LoadNewScene() { world().LoadScene(sceneToLoad); }

Routine ScoreManager::ShowAppReview() { co_return; }
