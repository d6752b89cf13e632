#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Transform.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class CurveMovement : public Component {
public:
    Ref<Transform> startPoint;
    Ref<Transform> curveControlPoint;
    Ref<Transform> endPoint;

    static void Describe(TypeBuilder<CurveMovement>& t);

private:
    float _movementSpeed = 0;
    EventHook onReachToPoint;
    float m_time = 0;
    bool m_reached = false;
};
