#pragma once
#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Shakes its object around the local position it had at start. Sits on the camera (or on a
// child whose local rest position stays fixed); started through the singleton.
class CameraShake : public Component {
public:
    static Ref<CameraShake> Instance;

    // Starts a shake of `length` seconds with offsets up to `frequency` from the rest position.
    // A running shake is replaced, not extended.
    void Shake(float length, float frequency);

    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<CameraShake>& t);

private:
    // One shake step: a fresh offset around the rest position.
    void Shake();

    Vector3 m_originalPosOfCam;
    float m_shakeLength = 0;
    float m_shakeFrequency = 0;
};
