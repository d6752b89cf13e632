#pragma once
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

class CurveMovement;

// The handle through which other code finds a curve mover (the catapult reaches its fireball's
// flight through it), and the source of that curve's guide lines.
class CurveVisualizer : public Component {
public:
    struct GuideLine {
        Vector3 from, to;
        Color color;
    };

    Ref<CurveMovement> curveMovement;

    // The guide in world space: blue from the start to the control point and on to the end, then
    // the curve in green as short pieces at steps of 0.01. Recentres the control point first,
    // as a level editor showing guides would.
    std::vector<GuideLine> GuideLines() const;

    static void Describe(TypeBuilder<CurveVisualizer>& t);
};
