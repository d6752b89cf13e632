#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class CustomSlider;

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class GameSceneManager : public Component {
public:
    static Ref<GameSceneManager> Instance;

    Ref<GameObject> loadingScreen;
    Ref<CustomSlider> loadingBar;
    float loadingSpeed = 0;

    void LoadScene(std::string sceneName);

    void OnEnable() override;

    static void Describe(TypeBuilder<GameSceneManager>& t);

private:
    bool m_loading = false;
    std::string m_sceneToLoad;
};
