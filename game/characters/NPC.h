#pragma once
#include <vector>

#include "engine/core/Hash.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class Animator;
class Shape;

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class NPC : public Component {
public:
    int teamId = 0;
    int MoveMotion = StringToHash("Move");

    // Whether `_owner` is set and still exists.
    bool HasOwner() const { return static_cast<bool>(_owner); }
    // Hires the troop for that owner (the buyer's character).
    void SetOwner(GameObject* owner);

    static void Describe(TypeBuilder<NPC>& t);

private:
    Ref<GameObject> _owner;
    std::vector<Ref<Shape>> _skinnedMeshRenderer;
    Ref<Animator> _animator;
    // `_navMesh` (the navigation agent) joins once the navigation layer exists.
    float m_stopDistance = 0;
};
