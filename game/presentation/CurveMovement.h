#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Transform.h"

// Flies its object once along a quadratic Bezier curve from `startPoint` to `endPoint`, bent by
// `curveControlPoint`, at `_movementSpeed` curve units per second, and fires `onReachToPoint`
// on arrival. The three points are read every frame and may move (the catapult moves the end
// onto its target right after launch). They are expected to share one parent: the control
// point is kept midway along local x.
class CurveMovement : public Component {
public:
    Ref<Transform> startPoint;
    Ref<Transform> curveControlPoint;
    Ref<Transform> endPoint;

    // Puts the control point at half the local x distance from the start to the end point,
    // keeping its own local y and z.
    void RecentreControlPoint();
    bool reached() const { return m_reached; }
    float time() const { return m_time; }

    void Update() override;

    static void Describe(TypeBuilder<CurveMovement>& t);

private:
    float _movementSpeed = 0;
    EventHook onReachToPoint;
    float m_time = 0;
    bool m_reached = false;
};
