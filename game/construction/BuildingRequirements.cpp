/*
 * Drives a floating panel with two counter rows. Callers push totals in through UpdateUi, which
 * redraws both rows from its arguments alone, so the panel itself stores no counts. An object with
 * a Collector entering or leaving the trigger switches m_active and plays the Show or Hide motion,
 * and Update turns the panel only while m_active is set. DestroyObject ends that cycle and removes
 * the object after a delay.
 */
#include "game/construction/BuildingRequirements.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Text.h"
#include "game/economy/Collector.h"

STONEWOOD_COMPONENT(BuildingRequirements, "BuildingRequirements");

void BuildingRequirements::Describe(TypeBuilder<BuildingRequirements>& t) {
    t.Field("_woods", &BuildingRequirements::_woods).Required()
        .Doc("Text of the first row, received / required, green when met");
    t.Field("_stones", &BuildingRequirements::_stones).Required()
        .Doc("Text of the second row, received / required, green when met");
    t.Field("_inprogress", &BuildingRequirements::_inprogress)
        .Doc("Object shown while the work is still being paid");
    t.Field("_completed", &BuildingRequirements::_completed).Doc("Object shown once the work is done");
    t.Field("_animator", &BuildingRequirements::_animator)
        .Doc("Animator whose Show and Hide motions pop the panel up and away; empty keeps it still");
    t.State("m_showHash", &BuildingRequirements::m_showHash).Doc("Animator hash of the Show motion");
    t.State("m_hideHash", &BuildingRequirements::m_hideHash).Doc("Animator hash of the Hide motion");
    t.State("m_lookTarget", &BuildingRequirements::m_lookTarget).Doc("Camera the panel keeps facing");
    t.State("m_active", &BuildingRequirements::m_active)
        .Doc("True while a character is near and the panel is shown");
    t.State("m_childPose", &BuildingRequirements::m_childPose)
        .Doc("First child, the part turned to face the camera");
    t.Field("onWoodsCompleted", &BuildingRequirements::onWoodsCompleted)
        .Doc("Fired once, the first time the first row is met");
    t.State("m_woodsCompleted", &BuildingRequirements::m_woodsCompleted)
        .Doc("True once onWoodsCompleted has fired");
    t.Method("ShowRequierementsUI", &BuildingRequirements::ShowRequierementsUI);
    t.Method("Done", &BuildingRequirements::Done);
    t.Method("DestroyObject", &BuildingRequirements::DestroyObject);
}

namespace {
std::string Row(int received, int required) {
    return std::to_string(received) + "/" + std::to_string(required);
}
}  // namespace

void BuildingRequirements::Start() {
    // The panel lives in world space: it must not follow the rotation of what it sits on.
    transform()->SetParent(nullptr, true);
    // The camera is looked up once, here. Without one m_lookTarget stays empty and Update leaves
    // the panel unturned.
    if (Camera* cam = Camera::First()) m_lookTarget = cam->transform();
    // Update turns this child and not the root, so the object carrying the trigger handlers keeps
    // its own rotation.
    m_childPose = transform()->GetChild(0);
}

void BuildingRequirements::Update() {
    if (m_active && m_childPose && m_lookTarget) m_childPose->LookAt(*m_lookTarget);
}

void BuildingRequirements::OnTriggerEnter(Collider& other) {
    if (!other.gameObject()->GetComponent<Collector>()) return;
    m_active = true;
    if (_animator) _animator->Play(m_showHash);
}

void BuildingRequirements::OnTriggerExit(Collider& other) {
    if (!other.gameObject()->GetComponent<Collector>()) return;
    if (_animator) _animator->Play(m_hideHash);
    m_active = false;
}

// Formats each row as received/required and colours it by exact equality. For example, (3, 5, 2,
// 2) gives a white "3/5" and a green "2/2". A row that asks for nothing, 0 of 0, counts as met.
void BuildingRequirements::UpdateUi(int recWood, int reqWood, int recStone, int reqStone) {
    if (_woods) {
        _woods->text = Row(recWood, reqWood);
        _woods->color = recWood == reqWood ? Color::green() : Color::white();
    }
    // Kept outside the text check above, so the hook fires even when no _woods text is assigned.
    // m_woodsCompleted is not cleared again in this class, so a later drop in the count does not
    // arm the hook a second time.
    if (recWood == reqWood && !m_woodsCompleted) {
        onWoodsCompleted.Invoke();
        m_woodsCompleted = true;
    }
    if (_stones) {
        _stones->text = Row(recStone, reqStone);
        _stones->color = recStone == reqStone ? Color::green() : Color::white();
    }
}

// Sets both objects, as Done does the other way round, so the two calls may come in either order
// or repeat.
void BuildingRequirements::ShowRequierementsUI() {
    if (_inprogress) _inprogress->SetActive(true);
    if (_completed) _completed->SetActive(false);
}

void BuildingRequirements::Done() {
    if (_inprogress) _inprogress->SetActive(false);
    if (_completed) _completed->SetActive(true);
}

void BuildingRequirements::DestroyObject() {
    m_active = false;
    // With the sphere disabled, a character walking up during the delay should not trigger Show
    // again.
    if (auto* sphere = GetComponent<SphereCollider>()) sphere->SetEnabled(false);
    if (_animator) _animator->Play(m_hideHash);
    // The delay leaves the Hide motion time to play before the object goes.
    Destroy(gameObject(), 3);
}
