/*
 * Trigger events switch the sign on and off, and Update turns it to the camera while `m_active` is
 * set. A close player clears `m_active` too, and `m_activatingFlagByDistance` remembers that this
 * was the cause, so that leaving the volume does not play the hide a second time. After such a
 * hide a new entry is needed to show the sign again.
 */
#include "game/presentation/PopUp3d.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"
#include "engine/ui/Camera.h"
#include "game/economy/Collector.h"

STONEWOOD_COMPONENT(PopUp3d, "_3dPopUp");

PopUp3d::PopUp3d() : m_showHash(Animator::StringToHash("Show")), m_hideHash(Animator::StringToHash("Hide")) {}

void PopUp3d::Describe(TypeBuilder<PopUp3d>& t) {
    t.Field("ignoreDistance", &PopUp3d::ignoreDistance).Doc("Keep the sign up when the player comes close");
    t.State("m_animator", &PopUp3d::m_animator).Doc("Animator that plays the sign's show and hide");
    t.State("m_showHash", &PopUp3d::m_showHash).Doc("Animator key of the state \"Show\"");
    t.State("m_hideHash", &PopUp3d::m_hideHash).Doc("Animator key of the state \"Hide\"");
    t.State("m_lookTarget", &PopUp3d::m_lookTarget).Doc("The camera the sign turns to face");
    t.State("m_active", &PopUp3d::m_active).Doc("The sign is shown and turning to the camera");
    t.State("m_childPose", &PopUp3d::m_childPose).Doc("The child that turns to the camera");
    t.State("m_activatingFlagByDistance", &PopUp3d::m_activatingFlagByDistance).Doc("Hidden because the player came close");
    t.State("m_playerPose", &PopUp3d::m_playerPose).Doc("The player, taken when they enter");
    t.Method("DestroyObject", &PopUp3d::DestroyObject);
}

// Any part of the expected hierarchy may be missing: the reference then stays unset, Play does
// nothing without an animator, and Update skips the turn.
void PopUp3d::Start() {
    if (Transform* child = transform()->GetChild(0)) {
        m_childPose = child;
        if (Transform* inner = child->GetChild(0)) m_animator = inner->gameObject()->GetComponent<Animator>();
    }
    if (Camera* camera = FindObjectOfType<Camera>()) m_lookTarget = camera->transform();
}

void PopUp3d::Play(int32_t hash) {
    if (m_animator) m_animator->Play(hash);
}

void PopUp3d::OnTriggerEnter(Collider& other) {
    Collector* collector = other.gameObject()->GetComponent<Collector>();
    // Team 0 is the player's side; other teams do not raise the sign.
    if (!collector || collector->teamId != 0) return;
    m_active = true;
    m_playerPose = other.transform();
    Play(m_showHash);
    m_activatingFlagByDistance = false;
}

void PopUp3d::OnTriggerExit(Collider& other) {
    // Any side: an opponent walking out of the volume hides the sign too.
    if (!other.gameObject()->GetComponent<Collector>()) return;
    if (!m_activatingFlagByDistance) Play(m_hideHash);
    m_activatingFlagByDistance = false;
    m_active = false;
}

void PopUp3d::Update() {
    if (!m_active) return;
    // The distance is taken to the sign's own position, so a player 14 units away hides it and one
    // at exactly 15 does not. The turn below still runs in the frame that hides the sign, and
    // stops from the next one.
    if (!ignoreDistance && !m_activatingFlagByDistance && m_playerPose &&
        Vector3::Distance(transform()->position(), m_playerPose->position()) < kHideDistance) {
        m_active = false;
        Play(m_hideHash);
        m_activatingFlagByDistance = true;
    }
    if (m_childPose && m_lookTarget) m_childPose->LookAt(*m_lookTarget);
}

void PopUp3d::DestroyObject() {
    m_active = false;
    // With the volume off, a character walking in can no longer bring the sign back during the 3
    // seconds that leave time for the hide animation.
    if (auto* volume = GetComponent<SphereCollider>()) volume->SetEnabled(false);
    Play(m_hideHash);
    Destroy(gameObject(), 3.0f);
}
