/*
 * Turns the two progress bars into a match result. Other code moves the bars through the Increase
 * and Decrease methods; Update then checks them every frame, runs or resets each side's countdown,
 * and calls Win or Lose on the ScoreManager when one runs out. The sides exclude each other
 * through the active flags of their counter texts, so the order of the two branches in Update
 * matters. The time the player spends counting also adds up to a trigger that sends the opponent's
 * brain against the player's buildings.
 */
#include "game/match/GameProgress.h"

#include <string>

#include "engine/core/Format.h"
#include "engine/core/Mathf.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/ai/AiBrain.h"
#include "game/characters/CustomSlider.h"
#include "game/match/ScoreManager.h"

STONEWOOD_COMPONENT(GameProgress, "GameProgress");

Ref<GameProgress> GameProgress::Instance;

void GameProgress::Describe(TypeBuilder<GameProgress>& t) {
    t.Field("waitForAttackBuilding", &GameProgress::waitForAttackBuilding)
        .Doc("Seconds the player's countdown must run in all before the opponent goes for the player's buildings");
    t.Field("playerSlider", &GameProgress::playerSlider).Required().Doc("The player's progress bar");
    t.Field("enemySlider", &GameProgress::enemySlider).Required().Doc("The opponent's progress bar");
    t.Field("_playerCounterTextObj", &GameProgress::_playerCounterTextObj).Required()
        .Doc("Shown while the player's countdown runs");
    t.Field("_enemyCounterTextObj", &GameProgress::_enemyCounterTextObj).Required()
        .Doc("Shown while the opponent's countdown runs");
    t.Field("_playerCounterText", &GameProgress::_playerCounterText).Required().Doc("Shows the player's remaining seconds");
    t.Field("_enemyCounterText", &GameProgress::_enemyCounterText).Required().Doc("Shows the opponent's remaining seconds");
    t.State("m_playerWinningCounter", &GameProgress::m_playerWinningCounter).Doc("Seconds left on the player's countdown");
    t.State("m_enemyWinningCounter", &GameProgress::m_enemyWinningCounter).Doc("Seconds left on the opponent's countdown");
    t.Field("onPorgressCompletedPlayer", &GameProgress::onPorgressCompletedPlayer)
        .Doc("Calls made every frame in which the player's countdown runs");
    t.Field("onPorgressFailedPlayer", &GameProgress::onPorgressFailedPlayer)
        .Doc("Calls made every frame in which the player's countdown does not run");
    t.Field("onPorgressCompletedEnemy", &GameProgress::onPorgressCompletedEnemy)
        .Doc("Calls made every frame in which the opponent's countdown runs");
    t.Field("onPorgressFailedEnemy", &GameProgress::onPorgressFailedEnemy)
        .Doc("Calls made every frame in which the opponent's countdown does not run");
    t.State("m_AttackCounter", &GameProgress::m_AttackCounter)
        .Doc("Seconds the player's countdown has run, summed over the whole match");
    t.Method("IncreasePlayerProgress", &GameProgress::IncreasePlayerProgress);
    t.Method("IncreaseEnemyProgress", &GameProgress::IncreaseEnemyProgress);
    t.Method("DecreasePlayerProgress", &GameProgress::DecreasePlayerProgress);
    t.Method("DecreaseEnemyProgress", &GameProgress::DecreaseEnemyProgress);
}

namespace {

// Also false without a ScoreManager, so a caller may use the instance right after a true result.
// Once won or lost is set, a counter that stays at or below zero cannot report a second result.
bool OutcomeOpen() {
    const Ref<ScoreManager>& score = ScoreManager::Instance;
    return score && !score->won && !score->lost;
}

// A missing text object counts as inactive, so a side without one does not block the other.
bool IsActive(const Ref<GameObject>& go) { return go && go->activeSelf(); }

void SetActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

const std::string& GameProgress::SecondsLine::For(const char* pattern, float value) {
    const int n = Mathf::RoundToInt(value);
    // `made` covers the first call: `seconds` starts at 0, so a first value that rounds to 0 would
    // otherwise return the empty text. The pattern is not compared, so each SecondsLine must keep
    // to one pattern.
    if (!made || n != seconds) {
        text = FormatPattern(pattern, std::to_string(n));
        seconds = n;
        made = true;
    }
    return text;
}

void GameProgress::OnEnable() {
    // The countdowns are not set here; the first Update that finds the bars below full puts them
    // at kHoldSeconds.
    Instance = this;
    if (playerSlider) playerSlider->SetValue(0);
    if (enemySlider) enemySlider->SetValue(0);
}

void GameProgress::Update() {
    const float dt = Time::deltaTime();

    // Player's side first: when both bars fill in the same frame, the player counts and the
    // opponent waits.
    if (playerSlider && playerSlider->value >= kFullProgress && !IsActive(_enemyCounterTextObj)) {
        // The opponent's flag tested above still dates from the previous frame, because its branch
        // runs later. An opponent already counting therefore keeps the player in the else branch.
        m_playerWinningCounter -= dt;
        m_AttackCounter += dt;
        SetActive(_playerCounterTextObj, true);
        if (m_playerWinningCounter <= 0 && OutcomeOpen()) ScoreManager::Instance->Win();
        onPorgressCompletedPlayer.Invoke();
    } else {
        // An interruption costs the whole hold: with 3 seconds left, one frame below full puts the
        // counter back to 15.
        m_playerWinningCounter = kHoldSeconds;
        SetActive(_playerCounterTextObj, false);
        onPorgressFailedPlayer.Invoke();
    }

    // The sum outlives broken holds: with a limit of 20, holds of 12 and 8 seconds reach it,
    // though neither decides the match. From then on the push is tried every frame.
    if (m_AttackCounter >= waitForAttackBuilding) PushAttackOnPlayerBuildings();

    // Reads the player's flag as the branch above has just set it, so a player who starts in this
    // frame already blocks the opponent.
    if (enemySlider && enemySlider->value >= kFullProgress && !IsActive(_playerCounterTextObj)) {
        m_enemyWinningCounter -= dt;
        SetActive(_enemyCounterTextObj, true);
        if (m_enemyWinningCounter <= 0 && OutcomeOpen()) ScoreManager::Instance->Lose();
        onPorgressCompletedEnemy.Invoke();
    } else {
        m_enemyWinningCounter = kHoldSeconds;
        SetActive(_enemyCounterTextObj, false);
        onPorgressFailedEnemy.Invoke();
    }

    if (_playerCounterText)
        _playerCounterText->SetText(m_playerLine.For("Hold your base for {0} seconds", m_playerWinningCounter));
    if (_enemyCounterText)
        _enemyCounterText->SetText(m_enemyLine.For("You have {0} seconds to destroy a building", m_enemyWinningCounter));
}

void GameProgress::PushAttackOnPlayerBuildings() {
    // The push is best effort: a level without a brain, a brain between tasks, or a brain that
    // fails to run the task must not stop the race.
    try {
        AiBrain* brain = AiBrain::Instance.get();
        if (!brain || !brain->HasTaskInProgress()) return;
        const BehaviourFunctions current = brain->inProgressTask.behaviourFunctions;
        // Leaving both attack tasks alone keeps the call, repeated every frame, from adding the
        // task again while one of them is in progress.
        if (current != BehaviourFunctions::AttackPlayerBuildings && current != BehaviourFunctions::AttackPlayer)
            brain->AddHighPriorityTask(BehaviourFunctions::AttackPlayerBuildings);
    } catch (...) {
    }
}

void GameProgress::IncreasePlayerProgress(int value) {
    // Only moves the bar; whether it is full is decided in Update.
    if (playerSlider) playerSlider->SetValue(playerSlider->value + static_cast<float>(value));
}

void GameProgress::IncreaseEnemyProgress(int value) {
    if (enemySlider) enemySlider->SetValue(enemySlider->value + static_cast<float>(value));
}

void GameProgress::DecreasePlayerProgress(int value) {
    if (playerSlider) playerSlider->SetValue(playerSlider->value - static_cast<float>(value));
    SetActive(_playerCounterTextObj, false);
}

void GameProgress::DecreaseEnemyProgress(int value) {
    if (enemySlider) enemySlider->SetValue(enemySlider->value - static_cast<float>(value));
    // Cleared here because the player's check in Update runs before the opponent's branch would
    // clear it. A player with a full bar can so start counting in the next Update instead of one
    // frame later.
    SetActive(_enemyCounterTextObj, false);
}
