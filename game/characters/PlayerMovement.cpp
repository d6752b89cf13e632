/*
 * Turns stick input into walking and carries the player through start, death and revival. Two
 * separate signals mark the start: moved, which releases the enemy leader, and onStart, fired once
 * by the first push of the stick or by StartGame after the intro. Update heals, watches for the
 * start and runs the countdown before it looks at dead, then dances or walks. Death sets two
 * clocks going from respawnTime: remainRespawn for the display and the delayed RevivingProcess for
 * the revival itself.
 */
#include "game/characters/PlayerMovement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Saturate.h"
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
// This distance and the delay below are repeated in the Doc texts of Describe, which must change
// with them.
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

// The player enabled last is the one that other components find through Instance.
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

    // Nothing here clears moved, so this block stops running once the player has started. Walking
    // must exceed the distance: exactly 3 units is not enough.
    if (!moved) {
        if (!ignorePlayerMovementToStartingTheGame) {
            if (Vector3::Distance(transform()->position(), m_startPose) > kStartDistance) moved = true;
        } else if (startingMotionCamera) {
            // The camera has to be seen active before its absence counts, or one not yet shown
            // would be taken for one that has finished. Going off, on, off sets nothing, then
            // m_activated, then m_deactivated and moved in the same frame.
            if (startingMotionCamera->activeSelf()) m_activated = true;
            if (m_activated && !startingMotionCamera->activeSelf()) m_deactivated = true;
            if (m_deactivated) {
                moved = true;
                Invoke("StartGame", kStartGameDelay);
            }
        }
    }

    // Stands ahead of the dead check because the countdown runs while the player is dead. It feeds
    // only the display. With 5 seconds to wait, a first frame of 0.02 leaves 4.98 and the label
    // reads 4.
    if (remainRespawn > 0) {
        remainRespawn -= dt;
        if (respawnTimerObject) respawnTimerObject->SetActive(true);
        if (respawnTimeText) respawnTimeText->SetText(std::to_string(Saturate::ToInt(std::floor(static_cast<double>(remainRespawn)))));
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
    // The started flag is not consulted: the player must be able to use the stick before the
    // match, because its first push fires onStart. Without a ScoreManager the player walks freely.
    if (!(match && match->lost)) Movement();
}

void PlayerMovement::Movement() {
    if (!_joyStick) return;
    const float h = _joyStick->Horizontal();
    const float v = _joyStick->Vertical();
    // Same tolerance as comparing the stick vector with zero.
    const bool deflected = h * h + v * v >= 1e-10f;

    // Shares its flag with StartGame, so whichever comes first fires onStart and the other leaves
    // it alone.
    if (deflected && !m_startFlag) {
        m_startFlag = true;
        onStart.Invoke();
    }

    if (deflected) {
        // Stick right (h 1, v 0) gives yaw 0, up gives -90, left -180 and down 90. With a y offset
        // of 90, up becomes heading 0 and right becomes 90.
        const float yaw = std::atan2(v, h) * (-180.0f / 3.14159265358979f);
        transform()->SetEulerAngles({_rotationOffset.x, _rotationOffset.y + yaw, _rotationOffset.z});
        // Read after the turn, so the step follows the new heading. Beyond the tolerance only the
        // stick's direction counts: a push of 0.1 walks as fast as a full one.
        const Vector3 f = transform()->forward();
        const float dt = Time::deltaTime();
        // Each part is a speed times the frame time: at speed 5, facing along x, a frame of 0.02
        // seconds gives (0.1, -0.196, 0).
        if (m_characterController)
            m_characterController->Move({_movementSpeed * dt * f.x, -kFallSpeed * dt, _movementSpeed * dt * f.z});
    }

    if (_animator) _animator->SetBool(MoveMotion, deflected);
}

// Three similar names differ: m_shielded drops the hit altogether, Shield() starts that state, and
// shield is an amount taken off each hit.
void PlayerMovement::TakeDamage(int damage) {
    if (m_shielded) return;
    if (SettingsManager::Instance && SettingsManager::Instance->_vibration) {
        if (Haptics* haptics = Haptics::Current()) haptics->Heavy();
    }
    // With damage 5 and shield 8 the difference of -3 is raised to 0, so a hit cannot add health.
    // It still goes through LoseHealth, which restarts the healing delay and fires onTakeDamage.
    if (LoseHealth(static_cast<float>(std::max(Saturate::Sub(damage, shield), 0)))) Death();
}

// The guard keeps hits on a dead player from restarting the countdown or scheduling a second
// revival. The brain is told that its task is done, whichever task that was.
void PlayerMovement::Death() {
    if (dead) return;
    remainRespawn = respawnTime;
    // A brain that cannot draw its next task must not stop the death: the failure is dropped.
    if (AiBrain* brain = AiBrain::Instance.get()) (void)AiBrain::Attempt([&] { brain->TaskDone(); });
    // An empty list must not reach the draw, whose upper bound would be -1; a single name makes
    // both bounds 0.
    if (_animator && !DeathMotion.empty()) {
        // The last name is never drawn when there are two or more.
        const int i = Random::Range(0, static_cast<int>(DeathMotion.size()) - 1);
        _animator->Play(DeathMotion[static_cast<size_t>(i)]);
    }
    onDeath.Invoke();
    Revive();
    dead = true;
}

// Takes the same respawnTime that Death put into the countdown, so display and revival end at
// about the same moment.
void PlayerMovement::Revive() { Invoke("RevivingProcess", respawnTime); }

// Unlike the leader, the player revives whatever the match has come to; after a win this lets
// Update get past its dead check to the dance. onBeinRevived fires last, once health is full and
// the shield has been started.
void PlayerMovement::RevivingProcess() {
    if (spawnPoint) transform()->SetPosition(spawnPoint->position());
    if (_animator) _animator->Play(IdleMotion);
    SetHealth(MaxHealth());
    dead = false;
    Shield();
    onBeinRevived.Invoke();
}

// The stick may already have been pushed, before or during the 0.8 seconds of delay, and onStart
// must not fire twice.
void PlayerMovement::StartGame() {
    if (m_startFlag) return;
    m_startFlag = true;
    onStart.Invoke();
}

// State entries are values the code sets or looks up while running; Field entries are the
// settings, references and hooks it is given.
void PlayerMovement::Describe(TypeBuilder<PlayerMovement>& t) {
    t.Field("startingMotionCamera", &PlayerMovement::startingMotionCamera)
        .Doc("Intro camera object; with ignorePlayerMovementToStartingTheGame set, the start comes 0.8 s after it has shown and gone");
    t.State("moved", &PlayerMovement::moved)
        .Doc("True once the player has started; releases the enemy leader");
    t.Field("ignorePlayerMovementToStartingTheGame", &PlayerMovement::ignorePlayerMovementToStartingTheGame)
        .Doc("Start on the intro camera ending instead of on walking 3 units from the start");
    t.Field("teamId", &PlayerMovement::teamId)
        .Doc("Side the player fights for; hired troops take it over (0 = player)");
    t.Field("respawnTimerObject", &PlayerMovement::respawnTimerObject).Required()
        .Doc("Countdown panel shown while waiting to revive");
    t.Field("respawnTime", &PlayerMovement::respawnTime).Min(0)
        .Doc("Seconds between death and revival at the spawn point; 0 revives at once");
    t.State("remainRespawn", &PlayerMovement::remainRespawn)
        .Doc("Seconds left on the revival countdown; 0 when alive");
    t.Field("respawnTimeSlider", &PlayerMovement::respawnTimeSlider).Required()
        .Doc("Bar of the revival countdown; its maximum is set to respawnTime");
    t.Field("respawnTimeText", &PlayerMovement::respawnTimeText).Required()
        .Doc("Label showing the whole seconds left before revival");
    t.Field("onHealing", &PlayerMovement::onHealing)
        .Doc("Fired every frame the player heals (3 seconds after the last hit, below full health)");
    t.Field("onHealingStops", &PlayerMovement::onHealingStops)
        .Doc("Fired every frame the player is not healing: dead or at full health");
    t.State("m_sinceTookDamage", &PlayerMovement::m_sinceTookDamage)
        .Doc("Seconds left before healing may start again after a hit");
    t.Field("_rotationOffset", &PlayerMovement::_rotationOffset)
        .Doc("Euler angles in degrees added to the heading the joystick gives");
    t.Field("_movementSpeed", &PlayerMovement::_movementSpeed)
        .Doc("Walking speed in units per second at any stick deflection; 0 stands still");
    t.Field("_collectingSensor", &PlayerMovement::_collectingSensor)
        .Doc("Sensor that gathers and hits; upgrades set its damage");
    t.Field("shield", &PlayerMovement::shield).Doc("Taken off every hit before it lands; 0 for none");
    t.Field("_heathSlider", &PlayerMovement::_heathSlider).Required()
        .Doc("Floating health bar whose slider holds the player's health and maximum");
    t.Field("_joyStick", &PlayerMovement::_joyStick).Required().Doc("On-screen stick that steers the player");
    t.Field("_animator", &PlayerMovement::_animator).Required()
        .Doc("Animator that plays the player's walking, death and dance motions");
    t.Field("_teamMaterial", &PlayerMovement::_teamMaterial)
        .Doc("Side colour put on the troops the player hires");
    t.State("m_characterController", &PlayerMovement::m_characterController)
        .Doc("Character controller on the same object that moves the player");
    t.Field("DeathMotion", &PlayerMovement::DeathMotion)
        .Doc("Animator states one of which plays on death; with two or more the last is never picked");
    t.State("MoveMotion", &PlayerMovement::MoveMotion).Doc("Animator hash of the Move flag");
    t.State("MinningMotion", &PlayerMovement::MinningMotion).Doc("Animator hash of the Minning flag");
    t.State("CuttingMotion", &PlayerMovement::CuttingMotion).Doc("Animator hash of the Cutting flag");
    t.State("IdleMotion", &PlayerMovement::IdleMotion)
        .Doc("Animator hash of the Idle state played on revival");
    t.State("DanceMotion", &PlayerMovement::DanceMotion).Doc("Animator hash of the Dance flag");
    t.Field("onStart", &PlayerMovement::onStart)
        .Doc("Fired once when the player first moves the stick or the intro ends; usually starts the match");
    t.Field("onTakeDamage", &PlayerMovement::onTakeDamage).Doc("Fired on every hit that gets through");
    t.Field("onBeinRevived", &PlayerMovement::onBeinRevived)
        .Doc("Fired when the player comes back at the spawn point");
    t.Field("spawnPoint", &PlayerMovement::spawnPoint).Required()
        .Doc("Where the player reappears after each death");
    t.State("m_startPose", &PlayerMovement::m_startPose)
        .Doc("Position at start, from which the 3-unit walk to start is measured");
    t.State("m_activated", &PlayerMovement::m_activated)
        .Doc("True once the intro camera has been seen active");
    t.State("m_deactivated", &PlayerMovement::m_deactivated).Doc("True once the intro camera has gone again");
    t.State("dead", &PlayerMovement::dead).Doc("True from death until revival");
    t.Field("onDeath", &PlayerMovement::onDeath).Doc("Fired when health reaches 0");
    t.State("m_startFlag", &PlayerMovement::m_startFlag).Doc("True once onStart has fired");
    t.Field("onShieldingStarts", &PlayerMovement::onShieldingStarts)
        .Doc("Fired when the 5-second shield after a revival begins");
    t.Field("onShieldingEnds", &PlayerMovement::onShieldingEnds)
        .Doc("Fired when the shield after a revival runs out");
    t.State("m_shielded", &PlayerMovement::m_shielded)
        .Doc("True while the shield after a revival ignores hits");

    t.Method("TakeDamage", &PlayerMovement::TakeDamage);
    t.Method("Death", &PlayerMovement::Death);
    t.Method("Revive", &PlayerMovement::Revive);
    t.Method("Shield", &PlayerMovement::Shield);
    t.Method("StartGame", &PlayerMovement::StartGame).Fires("onStart");
    // Revive schedules this method by name, so both strings have to stay the same, as do those for
    // StartGame in Update and above.
    t.Method("RevivingProcess", &PlayerMovement::RevivingProcess);
    t.Routine("Shielding", &PlayerMovement::Shielding);
}
STONEWOOD_COMPONENT(PlayerMovement, "PlayerMovement");
