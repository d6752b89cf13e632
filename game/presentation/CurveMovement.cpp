#include "game/presentation/CurveMovement.h"

STONEWOOD_COMPONENT(CurveMovement, "CurveMovement");

void CurveMovement::Describe(TypeBuilder<CurveMovement>& t) {
    t.Field("startPoint", &CurveMovement::startPoint);
    t.Field("curveControlPoint", &CurveMovement::curveControlPoint);
    t.Field("endPoint", &CurveMovement::endPoint);
    t.Field("_movementSpeed", &CurveMovement::_movementSpeed);
    t.Field("onReachToPoint", &CurveMovement::onReachToPoint);
    t.State("m_time", &CurveMovement::m_time);
    t.State("m_reached", &CurveMovement::m_reached);
}
