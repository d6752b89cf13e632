#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// The on-screen "your base is under attack" alert. Every hit on a player-side building calls
// ShowAlert; the alert stays up until 3 seconds after the last one.
class BaseAttackAlert : public Component {
public:
    static Ref<BaseAttackAlert> Instance;

    void ShowAlert();

    void OnEnable() override;
    void Update() override;

    static void Describe(TypeBuilder<BaseAttackAlert>& t);

private:
    static constexpr float kAlertSeconds = 3.0f;

    // The level's value is the start value: a positive one shows the alert from the start.
    float m_remainingTime = 0;
    Ref<GameObject> _alertObject;
};
