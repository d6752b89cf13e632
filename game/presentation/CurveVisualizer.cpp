/*
 * Builds the guide from the same points and the same curve formula as CurveMovement, so the drawn
 * curve follows the flown one.
 */
#include "game/presentation/CurveVisualizer.h"

#include "engine/scene/Transform.h"
#include "game/presentation/Curve.h"
#include "game/presentation/CurveMovement.h"

STONEWOOD_COMPONENT(CurveVisualizer, "CurveVisualizer");

void CurveVisualizer::Describe(TypeBuilder<CurveVisualizer>& t) {
    t.Field("curveMovement", &CurveVisualizer::curveMovement).Required()
        .Doc("The curve flight this draws as a guide and hands to launchers");
}

std::vector<CurveVisualizer::GuideLine> CurveVisualizer::GuideLines() const {
    std::vector<GuideLine> lines;
    CurveMovement* m = curveMovement.get();
    // A missing mover or point gives an empty list, not a partial guide.
    if (!m || !m->startPoint || !m->curveControlPoint || !m->endPoint) return lines;
    // This moves the mover's real control point although the method is const, and it has to come
    // before the positions are read.
    m->RecentreControlPoint();
    const Vector3 p0 = m->startPoint->position();
    const Vector3 p1 = m->curveControlPoint->position();
    const Vector3 p2 = m->endPoint->position();
    const Color blue{0, 0, 1, 1};
    const Color green{0, 1, 0, 1};
    lines.push_back({p0, p1, blue});
    lines.push_back({p1, p2, blue});
    // Steps counted in whole hundredths so that float sums do not add or drop a piece.
    for (int k = 0; k < 100; ++k) {
        const float t = static_cast<float>(k) * 0.01f;
        // The first piece has both ends at 0; k = 50 runs from 0.49 to 0.5, and the last from 0.98
        // to 0.99.
        const float before = k == 0 ? 0.0f : t - 0.01f;
        lines.push_back({Curve::QuadraticBezierCurves(p0, p1, p2, before), Curve::QuadraticBezierCurves(p0, p1, p2, t),
                         green});
    }
    return lines;
}
