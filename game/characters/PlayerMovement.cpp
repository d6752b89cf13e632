#include "game/characters/PlayerMovement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/input/Joystick.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Text.h"
#include "game/ai/AiBrain.h"
#include "game/characters/CustomSlider.h"
#include "game/economy/CollectingSensor.h"
#include "game/match/ScoreManager.h"
#include "game/match/SettingsManager.h"

Ref<PlayerMovement> PlayerMovement::Instance;

namespace {
constexpr float kStartDistance = 3.0f;     // how far the player walks before the leader is released
constexpr float kStartGameDelay = 0.8f;    // after the intro camera has gone
constexpr float kFallSpeed = 9.8f;         // constant, not an accelerating gravity
}  // namespace

PlayerMovement::PlayerMovement()
    : MoveMotion(Animator::StringToHash("Move")),
      MinningMotion(Animator::StringToHash("Minning")),
      CuttingMotion(Animator::StringToHash("Cutting")),
      IdleMotion(Animator::StringToHash("Idle")),
      DanceMotion(Animator::StringToHash("Dance")) {}

void PlayerMovement::OnEnable() { Instance = this; }

void PlayerMovement::Start() {
    m_characterController = GetComponent<CharacterController>();
    m_startPose = transform()->position();
    // Set directly: the bar is redrawn by the countdown's first SetValue.
    if (respawnTimeSlider) respawnTimeSlider->maxValue = respawnTime;
}

void PlayerMovement::Update() {
    const float dt = Time::deltaTime();
    Healing();

    if (!moved) {
        if (!ignorePlayerMovementToStartingTheGame) {
            if (Vector3::Distance(transform()->position(), m_startPose) > kStartDistance) moved = true;
        } else if (startingMotionCamera) {
            if (startingMotionCamera->activeSelf()) m_activated = true;
            if (m_activated && !startingMotionCamera->activeSelf()) m_deactivated = true;
            if (m_deactivated) {
                moved = true;
                Invoke("StartGame", kStartGameDelay);
            }
        }
    }

    if (remainRespawn > 0) {
        remainRespawn -= dt;
        if (respawnTimerObject) respawnTimerObject->SetActive(true);
        if (respawnTimeText) respawnTimeText->SetText(std::to_string(static_cast<int>(std::floor(remainRespawn))));
        if (respawnTimeSlider) respawnTimeSlider->SetValue(remainRespawn);
    } else if (respawnTimerObject) {
        respawnTimerObject->SetActive(false);
    }

    if (dead) return;

    ScoreManager* match = ScoreManager::Instance.get();
    if (match && match->won) {
        if (_animator) _animator->SetBool("Dance", true);
        return;
    }
    if (!(match && match->lost)) Movement();
}

void PlayerMovement::Movement() {
    if (!_joyStick) return;
    const float h = _joyStick->Horizontal();
    const float v = _joyStick->Vertical();
    // Same tolerance as comparing the stick vector with zero.
    const bool deflected = h * h + v * v >= 1e-10f;

    if (deflected && !m_startFlag) {
        m_startFlag = true;
        onStart.Invoke();
    }

    if (deflected) {
        const float yaw = std::atan2(v, h) * (-180.0f / 3.14159265358979f);
        transform()->SetEulerAngles({_rotationOffset.x, _rotationOffset.y + yaw, _rotationOffset.z});
        const Vector3 f = transform()->forward();
        const float dt = Time::deltaTime();
        if (m_characterController)
            m_characterController->Move({_movementSpeed * dt * f.x, -kFallSpeed * dt, _movementSpeed * dt * f.z});
    }

    if (_animator) _animator->SetBool(MoveMotion, deflected);
}

void PlayerMovement::TakeDamage(int damage) {
    if (m_shielded) return;
    if (SettingsManager::Instance && SettingsManager::Instance->_vibration) {
        if (Haptics* haptics = Haptics::Current()) haptics->Heavy();
    }
    if (LoseHealth(static_cast<float>(std::max(damage - shield, 0)))) Death();
}

void PlayerMovement::Death() {
    if (dead) return;
    remainRespawn = respawnTime;
    // A brain that cannot draw its next task (see AiBrainFailure) must not stop the death.
    if (AiBrain::Instance) try {
            AiBrain::Instance->TaskDone();
        } catch (const AiBrainFailure&) {
        }
    if (_animator && !DeathMotion.empty()) {
        // The last name is never drawn when there are two or more.
        const int i = Random::Range(0, static_cast<int>(DeathMotion.size()) - 1);
        _animator->Play(DeathMotion[static_cast<size_t>(i)]);
    }
    onDeath.Invoke();
    Revive();
    dead = true;
}

void PlayerMovement::Revive() { Invoke("RevivingProcess", respawnTime); }

void PlayerMovement::RevivingProcess() {
    if (spawnPoint) transform()->SetPosition(spawnPoint->position());
    if (_animator) _animator->Play(IdleMotion);
    SetHealth(MaxHealth());
    dead = false;
    Shield();
    onBeinRevived.Invoke();
}

void PlayerMovement::StartGame() {
    if (m_startFlag) return;
    m_startFlag = true;
    onStart.Invoke();
}

void PlayerMovement::Describe(TypeBuilder<PlayerMovement>& t) {
    t.Field("startingMotionCamera", &PlayerMovement::startingMotionCamera);
    t.State("moved", &PlayerMovement::moved);
    t.Field("ignorePlayerMovementToStartingTheGame", &PlayerMovement::ignorePlayerMovementToStartingTheGame);
    t.Field("teamId", &PlayerMovement::teamId);
    t.Field("respawnTimerObject", &PlayerMovement::respawnTimerObject).Required();
    t.Field("respawnTime", &PlayerMovement::respawnTime).Min(0);
    t.State("remainRespawn", &PlayerMovement::remainRespawn);
    t.Field("respawnTimeSlider", &PlayerMovement::respawnTimeSlider).Required();
    t.Field("respawnTimeText", &PlayerMovement::respawnTimeText).Required();
    t.Field("onHealing", &PlayerMovement::onHealing);
    t.Field("onHealingStops", &PlayerMovement::onHealingStops);
    t.State("m_sinceTookDamage", &PlayerMovement::m_sinceTookDamage);
    t.Field("_rotationOffset", &PlayerMovement::_rotationOffset);
    t.Field("_movementSpeed", &PlayerMovement::_movementSpeed);
    t.Field("_collectingSensor", &PlayerMovement::_collectingSensor);
    t.Field("shield", &PlayerMovement::shield);
    t.Field("_heathSlider", &PlayerMovement::_heathSlider).Required();
    t.Field("_joyStick", &PlayerMovement::_joyStick).Required();
    t.Field("_animator", &PlayerMovement::_animator).Required();
    t.Field("_teamMaterial", &PlayerMovement::_teamMaterial);
    t.State("m_characterController", &PlayerMovement::m_characterController);
    t.Field("DeathMotion", &PlayerMovement::DeathMotion);
    t.State("MoveMotion", &PlayerMovement::MoveMotion);
    t.State("MinningMotion", &PlayerMovement::MinningMotion);
    t.State("CuttingMotion", &PlayerMovement::CuttingMotion);
    t.State("IdleMotion", &PlayerMovement::IdleMotion);
    t.State("DanceMotion", &PlayerMovement::DanceMotion);
    t.Field("onStart", &PlayerMovement::onStart);
    t.Field("onTakeDamage", &PlayerMovement::onTakeDamage);
    t.Field("onBeinRevived", &PlayerMovement::onBeinRevived);
    t.Field("spawnPoint", &PlayerMovement::spawnPoint).Required();
    t.State("m_startPose", &PlayerMovement::m_startPose);
    t.State("m_activated", &PlayerMovement::m_activated);
    t.State("m_deactivated", &PlayerMovement::m_deactivated);
    t.State("dead", &PlayerMovement::dead);
    t.Field("onDeath", &PlayerMovement::onDeath);
    t.State("m_startFlag", &PlayerMovement::m_startFlag);
    t.Field("onShieldingStarts", &PlayerMovement::onShieldingStarts);
    t.Field("onShieldingEnds", &PlayerMovement::onShieldingEnds);
    t.State("m_shielded", &PlayerMovement::m_shielded);

    t.Method("TakeDamage", &PlayerMovement::TakeDamage);
    t.Method("Death", &PlayerMovement::Death);
    t.Method("Revive", &PlayerMovement::Revive);
    t.Method("Shield", &PlayerMovement::Shield);
    t.Method("StartGame", &PlayerMovement::StartGame).Fires("onStart");
    t.Method("RevivingProcess", &PlayerMovement::RevivingProcess);
    t.Routine("Shielding", &PlayerMovement::Shielding);
}
STONEWOOD_COMPONENT(PlayerMovement, "PlayerMovement");
