#pragma once
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// Sits on the loading screen and picks its picture each time the screen is shown: the default
// picture at the very first loading on a device, one random alternative from then on.
class LoadingScreenRandomizer : public Component {
public:
    void OnEnable() override;

    static void Describe(TypeBuilder<LoadingScreenRandomizer>& t);

private:
    std::vector<Ref<GameObject>> loadingScreen;
    Ref<GameObject> defaultLoadingScreen;
};
