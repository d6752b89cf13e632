#include "game/characters/NPC.h"

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Shape.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"

NPC::NPC() : MoveMotion(Animator::StringToHash("Move")) {}

void NPC::Start() {
    _navMesh = GetComponent<NavMeshAgent>();
    m_stopDistance = Random::Range(0.3f, 1.25f);
    // The agent never stops by itself; the troop's own distance test decides.
    if (_navMesh) _navMesh->stoppingDistance = 0;
}

bool NPC::HasOwner() const { return static_cast<bool>(_owner); }

void NPC::SetOwner(GameObject* owner) {
    _owner = owner;
    if (!owner) return;
    if (auto* player = owner->GetComponent<PlayerMovement>()) {
        for (auto& part : _skinnedMeshRenderer)
            if (part) part->SetMaterial(player->_teamMaterial);
        teamId = player->teamId;
    }
    if (auto* enemy = owner->GetComponent<EnemyController>()) {
        for (auto& part : _skinnedMeshRenderer)
            if (part) part->SetMaterial(enemy->_teamMaterial);
        teamId = enemy->teamId;
    }
}

void NPC::Update() {
    GameObject* owner = _owner.get();
    if (!owner) return;
    NavMeshAgent* agent = _navMesh.get();
    const Vector3 target = owner->transform()->position();
    if (Vector3::Distance(transform()->position(), target) <= m_stopDistance) {
        if (agent) {
            agent->isStopped = true;
            agent->SetVelocity(Vector3::zero());
        }
        if (_animator) _animator->SetBool(MoveMotion, false);
    } else {
        if (agent) {
            agent->isStopped = false;
            agent->SetDestination(target);
        }
        if (_animator) _animator->SetBool(MoveMotion, true);
    }
}

void NPC::Describe(TypeBuilder<NPC>& t) {
    t.Field("teamId", &NPC::teamId);
    t.Field("_owner", &NPC::_owner);
    t.Field("_skinnedMeshRenderer", &NPC::_skinnedMeshRenderer);
    t.Field("_animator", &NPC::_animator);
    t.State("MoveMotion", &NPC::MoveMotion);
    t.State("_navMesh", &NPC::_navMesh);
    t.State("m_stopDistance", &NPC::m_stopDistance);
}
STONEWOOD_COMPONENT(NPC, "NPC");
