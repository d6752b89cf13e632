#pragma once
#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Template.h"
#include "game/economy/ResourceType.h"

class BackPack;

// A pickup: drops to `spawnPose`, waits until 0.8 s after its creation, then flies into its
// owner's backpack and adds a random amount on arrival. Any collector that touches it takes it
// over.
class DroppedResource : public Component {
public:
    float moveSpeed = 0;
    Ref<BackPack> ownerBackPack;
    Vector3 spawnPose;

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    bool droppingToSpawnPose() const { return _moveToDroppedPose; }
    bool homing() const { return _moveToPlayerPose; }

    static void Describe(TypeBuilder<DroppedResource>& t);

private:
    Routine Spawning();
    void Collect(BackPack& backpack);

    bool dontCollectAutomaticly = false;
    bool _moveToDroppedPose = false;
    bool _moveToPlayerPose = false;
    int _maxValue = 0;
    int _minValue = 0;
    TemplateRef _scoreVisualizer;
    ResourceType _resourceType = ResourceType::Stone;
};
