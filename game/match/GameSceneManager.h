#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class CustomSlider;

// The start-up scene's loading manager (level data type "_SceneManager"). It survives every
// scene load, opens the saved level at launch, and runs every load behind the loading screen:
// the bar fills at `loadingSpeed` units per second, the scene loads in the frame the bar is
// full, and the screen goes away one second after that.
class GameSceneManager : public Component {
public:
    static Ref<GameSceneManager> Instance;

    Ref<GameObject> loadingScreen;
    Ref<CustomSlider> loadingBar;
    float loadingSpeed = 0;

    // Starts loading `sceneName` behind the loading screen. A call while a load is pending
    // replaces the pending name; the bar goes on from where it is. A name that is not a level of
    // the build (or is the start-up scene, which would start the game over, and over) loads the
    // first level instead, with a warning.
    void LoadScene(std::string sceneName);

    bool loading() const { return m_loading; }
    const std::string& sceneToLoad() const { return m_sceneToLoad; }

    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<GameSceneManager>& t);

private:
    void DisableLoadingScreen();

    std::string Playable(const std::string& sceneName) const;

    bool m_loading = false;
    std::string m_sceneToLoad;
    bool m_duplicate = false;  // a second manager (the start-up scene loaded again): it removes itself
};
