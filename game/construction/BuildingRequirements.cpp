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
    t.Field("_woods", &BuildingRequirements::_woods).Required();
    t.Field("_stones", &BuildingRequirements::_stones).Required();
    t.Field("_inprogress", &BuildingRequirements::_inprogress);
    t.Field("_completed", &BuildingRequirements::_completed);
    t.Field("_animator", &BuildingRequirements::_animator);
    t.State("m_showHash", &BuildingRequirements::m_showHash);
    t.State("m_hideHash", &BuildingRequirements::m_hideHash);
    t.State("m_lookTarget", &BuildingRequirements::m_lookTarget);
    t.State("m_active", &BuildingRequirements::m_active);
    t.State("m_childPose", &BuildingRequirements::m_childPose);
    t.Field("onWoodsCompleted", &BuildingRequirements::onWoodsCompleted);
    t.State("m_woodsCompleted", &BuildingRequirements::m_woodsCompleted);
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
    if (Camera* cam = Camera::First()) m_lookTarget = cam->transform();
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

void BuildingRequirements::UpdateUi(int recWood, int reqWood, int recStone, int reqStone) {
    if (_woods) {
        _woods->text = Row(recWood, reqWood);
        _woods->color = recWood == reqWood ? Color::green() : Color::white();
    }
    if (recWood == reqWood && !m_woodsCompleted) {
        onWoodsCompleted.Invoke();
        m_woodsCompleted = true;
    }
    if (_stones) {
        _stones->text = Row(recStone, reqStone);
        _stones->color = recStone == reqStone ? Color::green() : Color::white();
    }
}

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
    if (auto* sphere = GetComponent<SphereCollider>()) sphere->SetEnabled(false);
    if (_animator) _animator->Play(m_hideHash);
    Destroy(gameObject(), 3);
}
