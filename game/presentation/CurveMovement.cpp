#include "game/presentation/CurveMovement.h"

#include "engine/scene/World.h"
#include "game/presentation/Curve.h"

STONEWOOD_COMPONENT(CurveMovement, "CurveMovement");

void CurveMovement::Describe(TypeBuilder<CurveMovement>& t) {
    t.Field("startPoint", &CurveMovement::startPoint).Required();
    t.Field("curveControlPoint", &CurveMovement::curveControlPoint).Required();
    t.Field("endPoint", &CurveMovement::endPoint).Required();
    t.Field("_movementSpeed", &CurveMovement::_movementSpeed);
    t.Field("onReachToPoint", &CurveMovement::onReachToPoint);
    t.State("m_time", &CurveMovement::m_time);
    t.State("m_reached", &CurveMovement::m_reached);
}

void CurveMovement::RecentreControlPoint() {
    if (!startPoint || !curveControlPoint || !endPoint) return;
    Vector3 p = curveControlPoint->localPosition();
    p.x = (endPoint->localPosition().x - startPoint->localPosition().x) * 0.5f;
    curveControlPoint->SetLocalPosition(p);
}

void CurveMovement::Update() {
    if (m_reached) return;
    // A mover whose points were destroyed has nothing to follow; it waits where it is.
    if (!startPoint || !curveControlPoint || !endPoint) return;
    RecentreControlPoint();
    m_time += Time::deltaTime() * _movementSpeed;
    // Not clamped: the last frame ends a little beyond the end point.
    transform()->SetPosition(Curve::QuadraticBezierCurves(startPoint->position(), curveControlPoint->position(),
                                                          endPoint->position(), m_time));
    if (m_time >= 1) {
        onReachToPoint.Invoke();
        m_reached = true;
    }
}
