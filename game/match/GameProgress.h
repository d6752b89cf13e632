#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/GameObject.h"

class CustomSlider;
class Text;

// The progress race. Each side's bar rises with completed building stages and falls with
// destroyed buildings; a side that holds a full bar for 15 seconds decides the match. Only one
// side counts down at a time: the one that started first blocks the other.
class GameProgress : public Component {
public:
    static Ref<GameProgress> Instance;

    float waitForAttackBuilding = 0;
    Ref<CustomSlider> playerSlider;
    Ref<CustomSlider> enemySlider;
    EventHook onPorgressCompletedPlayer;
    EventHook onPorgressFailedPlayer;
    EventHook onPorgressCompletedEnemy;
    EventHook onPorgressFailedEnemy;

    void IncreasePlayerProgress(int value);
    void IncreaseEnemyProgress(int value);
    void DecreasePlayerProgress(int value);
    void DecreaseEnemyProgress(int value);

    void OnEnable() override;
    void Update() override;

    static void Describe(TypeBuilder<GameProgress>& t);

    static constexpr float kFullProgress = 100.0f;
    static constexpr float kHoldSeconds = 15.0f;

private:
    void PushAttackOnPlayerBuildings();

    // The text objects' own active flags double as "this side is counting" for the other side.
    Ref<GameObject> _playerCounterTextObj;
    Ref<GameObject> _enemyCounterTextObj;
    Ref<Text> _playerCounterText;
    Ref<Text> _enemyCounterText;
    float m_playerWinningCounter = 0;
    float m_enemyWinningCounter = 0;
    // Seconds the player's countdown has run, over the whole match; never reset.
    float m_AttackCounter = 0;

    // A counter's line for the whole number of seconds it showed last: the same number makes
    // the same line, so it is written out again only when the number changes.
    struct SecondsLine {
        bool made = false;
        int seconds = 0;
        std::string text;
        const std::string& For(const char* pattern, float value);
    };
    SecondsLine m_playerLine;
    SecondsLine m_enemyLine;
};
