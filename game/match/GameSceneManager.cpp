#include "game/match/GameSceneManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/characters/CustomSlider.h"

STONEWOOD_COMPONENT(GameSceneManager, "_SceneManager");

Ref<GameSceneManager> GameSceneManager::Instance;

void GameSceneManager::Describe(TypeBuilder<GameSceneManager>& t) {
    t.Field("loadingScreen", &GameSceneManager::loadingScreen)
        .Doc("The loading screen, on an object that survives the load");
    t.Field("loadingBar", &GameSceneManager::loadingBar).Doc("The bar on the loading screen, filled while the next scene loads");
    t.Field("loadingSpeed", &GameSceneManager::loadingSpeed).Doc("Bar units filled per second while loading");
    t.State("m_loading", &GameSceneManager::m_loading).Doc("A scene load is pending");
    t.State("m_sceneToLoad", &GameSceneManager::m_sceneToLoad).Doc("Name of the scene being loaded");
    t.Method("LoadScene", &GameSceneManager::LoadScene);
    t.Method("DisableLoadingScreen", &GameSceneManager::DisableLoadingScreen);
}

void GameSceneManager::OnEnable() {
    // The manager that came first survives; another one arrives only with a second copy of the
    // start-up scene, which then goes with it.
    if (Instance && Instance.get() != this && &Instance->world() == &world() && !Instance->gameObject()->IsDestroying()) {
        if (!m_duplicate) Diag::Warn("a second scene manager in \"" + world().sceneName + "\" is removed with its objects");
        m_duplicate = true;
        Destroy(transform()->root()->gameObject());
        return;
    }
    Instance = this;
    // Only whole trees survive a load, so the mark goes on the root: a manager placed under
    // some parent object in the start-up scene keeps that parent (and its loading screen) alive.
    transform()->root()->gameObject()->dontDestroyOnLoad = true;
}

void GameSceneManager::Start() {
    if (m_duplicate) return;
    // A fresh install has no saved level yet: it starts at the first one.
    const std::string scene = Prefs::HasKey("SceneToLoad") ? Prefs::GetString("SceneToLoad") : std::string("000");
    LoadScene(scene);
}

std::string GameSceneManager::Playable(const std::string& sceneName) const {
    constexpr const char* kFirstLevel = "000";
    GameData* data = world().GetService<GameData>();
    if (!data || sceneName == kFirstLevel) return sceneName;  // nothing to check against (tests)
    int index = data->BuildIndex(sceneName);
    if (index > 0) return sceneName;
    Diag::Warn("scene \"" + EscapeText(sceneName) + "\" " +
               (index == 0 ? "is the start-up scene" : "is not a scene of the build") + "; loading \"" + kFirstLevel +
               "\" instead");
    return kFirstLevel;
}

void GameSceneManager::LoadScene(std::string sceneName) {
    m_sceneToLoad = Playable(sceneName);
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
