#pragma once
#include <cstdint>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

class Animator;
class GameObject;
class NavMeshAgent;
class Shape;

// A troop: stands free until a side hires it, then wears its owner's colour and side and follows
// the owner, standing still within a small distance of it that each troop draws for itself.
class NPC : public Component {
public:
    NPC();

    int teamId = 0;
    int32_t MoveMotion;

    bool HasOwner() const;
    void SetOwner(GameObject* owner);

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<NPC>& t);

private:
    Ref<GameObject> _owner;
    std::vector<Ref<Shape>> _skinnedMeshRenderer;
    Ref<Animator> _animator;
    Ref<NavMeshAgent> _navMesh;
    float m_stopDistance = 0;
};
