#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class BackPack;

// Swaps the "gather wood" hint for the "build the bridge" hint once the player carries 30 wood.
// It never swaps back by itself.
class BridgeIndicatorManager : public Component {
public:
    static constexpr int kBridgeWood = 30;

    Ref<BackPack> backPack;
    Ref<GameObject> bridgeIndicator;
    Ref<GameObject> woodIndicator;

    void Update() override;

    static void Describe(TypeBuilder<BridgeIndicatorManager>& t);
};
