/*
 * Turns trigger entries into short camera shakes.
 */
#include "game/economy/TreeDropEvents.h"

#include "engine/physics/Collider.h"
#include "game/presentation/CameraShake.h"

STONEWOOD_COMPONENT(TreeDropEvents, "TreeDropEvents");

void TreeDropEvents::Describe(TypeBuilder<TreeDropEvents>&) {}

void TreeDropEvents::OnTriggerEnter(Collider& other) {
    if (other.gameObject() == gameObject()) return;
    // Without a CameraShake instance the entry has no effect.
    if (CameraShake::Instance) CameraShake::Instance->Shake(0.2f, 0.15f);
}
