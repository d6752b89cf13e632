#include "game/match/GameSceneManager.h"

#include "game/characters/CustomSlider.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
STONEWOOD_COMPONENT(GameSceneManager, "_SceneManager");

Ref<GameSceneManager> GameSceneManager::Instance;

void GameSceneManager::Describe(TypeBuilder<GameSceneManager>& t) {
    t.Field("loadingScreen", &GameSceneManager::loadingScreen);
    t.Field("loadingBar", &GameSceneManager::loadingBar);
    t.Field("loadingSpeed", &GameSceneManager::loadingSpeed);
    t.State("m_loading", &GameSceneManager::m_loading);
    t.State("m_sceneToLoad", &GameSceneManager::m_sceneToLoad);
    t.Method("LoadScene", &GameSceneManager::LoadScene);
}

void GameSceneManager::OnEnable() { Instance = this; }

void GameSceneManager::LoadScene(std::string sceneName) {
    m_sceneToLoad = std::move(sceneName);
    m_loading = true;
}
