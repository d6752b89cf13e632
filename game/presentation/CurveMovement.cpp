/*
 * Flies the object by adding to m_time each frame and placing the object at that share of the
 * curve. The control point is recentred before the positions are read, so a moved end takes effect
 * in the same frame. Arrival sets m_reached, which ends the updates for good.
 */
#include "game/presentation/CurveMovement.h"

#include "engine/scene/World.h"
#include "game/presentation/Curve.h"

STONEWOOD_COMPONENT(CurveMovement, "CurveMovement");

void CurveMovement::Describe(TypeBuilder<CurveMovement>& t) {
    t.Field("startPoint", &CurveMovement::startPoint).Required().Doc("Where the flight starts");
    t.Field("curveControlPoint", &CurveMovement::curveControlPoint).Required()
        .Doc("Bends the curve (its local x is reset every frame from the two ends)");
    t.Field("endPoint", &CurveMovement::endPoint).Required().Doc("Where the flight ends");
    t.Field("_movementSpeed", &CurveMovement::_movementSpeed)
        .Doc("Share of the curve flown per second: the flight takes 1 / this many seconds");
    t.Field("onReachToPoint", &CurveMovement::onReachToPoint).Doc("Calls made once on arrival");
    t.State("m_time", &CurveMovement::m_time).Doc("How far along the curve, 0 at the start to 1 at the end");
    t.State("m_reached", &CurveMovement::m_reached).Doc("Arrived: the flight is over");
}

void CurveMovement::RecentreControlPoint() {
    // CurveVisualizer calls this as well, so the points are tested here and not only in Update.
    if (!startPoint || !curveControlPoint || !endPoint) return;
    Vector3 p = curveControlPoint->localPosition();
    // A start x of 0 and an end x of 8 give 4.
    p.x = (endPoint->localPosition().x - startPoint->localPosition().x) * 0.5f;
    curveControlPoint->SetLocalPosition(p);
}

void CurveMovement::Update() {
    if (m_reached) return;
    // A mover whose points were destroyed has nothing to follow; it waits where it is.
    if (!startPoint || !curveControlPoint || !endPoint) return;
    RecentreControlPoint();
    // At a speed of 0.5 the flight takes about 2 seconds, however long the curve is, so a longer
    // curve is flown faster.
    m_time += Time::deltaTime() * _movementSpeed;
    // Not clamped: the last frame ends a little beyond the end point.
    transform()->SetPosition(Curve::QuadraticBezierCurves(startPoint->position(), curveControlPoint->position(),
                                                          endPoint->position(), m_time));
    if (m_time >= 1) {
        // The hook fires before m_reached is set, so a hook that asks reached() still gets false.
        onReachToPoint.Invoke();
        m_reached = true;
    }
}
