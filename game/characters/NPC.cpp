/*
 * Keeps a hired troop near its owner by steering a navigation agent, with one decision per frame.
 * SetOwner supplies the owner together with the colour and side, Start fetches the agent and draws
 * the stop distance, and Update compares that distance with the gap to the owner. Both branches
 * switch the agent and the Move flag together, so the walking motion matches the order just given.
 * With no owner, Update returns before touching either.
 */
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

// Passing null only clears the link: side and colour stay as the last owner left them, while
// HasOwner turns false.
void NPC::SetOwner(GameObject* owner) {
    _owner = owner;
    if (!owner) return;
    if (auto* player = owner->GetComponent<PlayerMovement>()) {
        for (auto& part : _skinnedMeshRenderer)
            if (part) part->SetMaterial(player->_teamMaterial);
        teamId = player->teamId;
    }
    // Not an else branch: an owner carrying both components leaves the troop with this block's
    // colour and side, because it runs last.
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
    // With a stop distance of 0.5, a gap of 0.5 stands still and 0.6 walks.
    if (Vector3::Distance(transform()->position(), target) <= m_stopDistance) {
        if (agent) {
            agent->isStopped = true;
            agent->SetVelocity(Vector3::zero());
        }
        if (_animator) _animator->SetBool(MoveMotion, false);
    } else {
        if (agent) {
            agent->isStopped = false;
            // Renewed on every walking frame, since the owner may have moved since the last one.
            agent->SetDestination(target);
        }
        if (_animator) _animator->SetBool(MoveMotion, true);
    }
}

void NPC::Describe(TypeBuilder<NPC>& t) {
    t.Field("teamId", &NPC::teamId).Doc("Side the troop belongs to; taken from its owner when hired");
    t.Field("_owner", &NPC::_owner).Doc("Character the troop follows; empty while it is free to hire");
    t.Field("_skinnedMeshRenderer", &NPC::_skinnedMeshRenderer)
        .Doc("Body parts painted with the owner's side colour when hired");
    t.Field("_animator", &NPC::_animator).Doc("Animator whose Move flag plays the walking motion");
    t.State("MoveMotion", &NPC::MoveMotion).Doc("Animator hash of the Move flag");
    t.State("_navMesh", &NPC::_navMesh).Doc("Navigation agent on the same object that walks the troop");
    t.State("m_stopDistance", &NPC::m_stopDistance)
        .Doc("How close to its owner the troop stands still, in units; drawn from 0.3 to 1.25 at start");
}
STONEWOOD_COMPONENT(NPC, "NPC");
