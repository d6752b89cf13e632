#include "game/match/GameSceneManager.h"

#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/characters/CustomSlider.h"

STONEWOOD_COMPONENT(GameSceneManager, "_SceneManager");

Ref<GameSceneManager> GameSceneManager::Instance;

void GameSceneManager::Describe(TypeBuilder<GameSceneManager>& t) {
    t.Field("loadingScreen", &GameSceneManager::loadingScreen);
    t.Field("loadingBar", &GameSceneManager::loadingBar);
    t.Field("loadingSpeed", &GameSceneManager::loadingSpeed);
    t.State("m_loading", &GameSceneManager::m_loading);
    t.State("m_sceneToLoad", &GameSceneManager::m_sceneToLoad);
    t.Method("LoadScene", &GameSceneManager::LoadScene);
    t.Method("DisableLoadingScreen", &GameSceneManager::DisableLoadingScreen);
}

void GameSceneManager::OnEnable() {
    Instance = this;
    // Only whole trees survive a load, so the mark goes on the root: a manager placed under
    // some parent object in the start-up scene keeps that parent (and its loading screen) alive.
    transform()->root()->gameObject()->dontDestroyOnLoad = true;
}

void GameSceneManager::Start() {
    // A fresh install has no saved level yet: it starts at the first one.
    const std::string scene = Prefs::HasKey("SceneToLoad") ? Prefs::GetString("SceneToLoad") : std::string("000");
    LoadScene(scene);
}

void GameSceneManager::LoadScene(std::string sceneName) {
    m_sceneToLoad = std::move(sceneName);
    m_loading = true;
    if (loadingScreen) loadingScreen->SetActive(true);
}

void GameSceneManager::Update() {
    if (!m_loading) return;
    // The bar measures time, not work: the load itself happens in one go once it is full.
    // Without a bar there is nothing to wait for.
    bool full = true;
    if (loadingBar) {
        loadingBar->SetValue(loadingBar->value + loadingSpeed * Time::deltaTime());
        full = loadingBar->value >= loadingBar->maxValue;
    }
    if (!full) return;
    world().LoadScene(m_sceneToLoad);
    Invoke("DisableLoadingScreen", 1.0f);
    m_loading = false;
}

void GameSceneManager::DisableLoadingScreen() {
    if (loadingBar) loadingBar->SetValue(0);
    if (loadingScreen) loadingScreen->SetActive(false);
}
