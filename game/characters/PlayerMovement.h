#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Asset.h"
#include "engine/scene/EventHook.h"
#include "engine/ui/Material.h"
#include "game/characters/CharacterHealth.h"

class Animator;
class CharacterController;
class CollectingSensor;
class CustomSlider;
class GameObject;
class Joystick;
class Text;
class Transform;

// The player's character: joystick steering, health with healing, hits, death, respawn and the
// shield after each revival. It also decides when the player has started: `moved` releases the
// enemy leader, `onStart` (usually bound to the match's StartGame) fires once.
class PlayerMovement : public CharacterHealth {
public:
    PlayerMovement();

    static Ref<PlayerMovement> Instance;

    Ref<GameObject> startingMotionCamera;
    bool moved = false;
    bool ignorePlayerMovementToStartingTheGame = false;
    int teamId = 0;
    Ref<GameObject> respawnTimerObject;
    float respawnTime = 0;
    float remainRespawn = 0;
    Ref<CustomSlider> respawnTimeSlider;
    Ref<Text> respawnTimeText;
    Vector3 _rotationOffset;
    Ref<CollectingSensor> _collectingSensor;
    int shield = 0;
    Ref<Animator> _animator;
    AssetRef<Material> _teamMaterial;
    std::vector<std::string> DeathMotion;
    // Animator hashes, computed once per instance.
    int32_t MoveMotion;
    int32_t MinningMotion;
    int32_t CuttingMotion;
    int32_t IdleMotion;
    int32_t DanceMotion;
    EventHook onBeinRevived;
    Ref<Transform> spawnPoint;
    EventHook onDeath;

    void TakeDamage(int damage);
    void Death();
    void Revive();
    void StartGame();

    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<PlayerMovement>& t);

private:
    void RevivingProcess();
    void Movement();

    float _movementSpeed = 0;
    Ref<Joystick> _joyStick;
    Ref<CharacterController> m_characterController;
    EventHook onStart;
    Vector3 m_startPose;
    bool m_activated = false;
    bool m_deactivated = false;
    bool m_startFlag = false;
};
