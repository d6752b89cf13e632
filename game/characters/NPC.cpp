#include "game/characters/NPC.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Shape.h"

STONEWOOD_COMPONENT(NPC, "NPC");

void NPC::Describe(TypeBuilder<NPC>& t) {
    t.Field("teamId", &NPC::teamId);
    t.Field("_owner", &NPC::_owner);
    t.Field("_skinnedMeshRenderer", &NPC::_skinnedMeshRenderer);
    t.Field("_animator", &NPC::_animator);
    t.State("MoveMotion", &NPC::MoveMotion);
    t.State("m_stopDistance", &NPC::m_stopDistance);
}

void NPC::SetOwner(GameObject* owner) { _owner = owner; }
