/*
 * Moves the object by a new random offset on each frame while a timer lasts. Start records the
 * rest position, the public Shake sets the timer and the offset size, and Update takes the steps.
 */
#include "game/presentation/CameraShake.h"

#include "engine/scene/World.h"

STONEWOOD_COMPONENT(CameraShake, "CameraShake");

Ref<CameraShake> CameraShake::Instance;

void CameraShake::Describe(TypeBuilder<CameraShake>& t) {
    t.State("m_originalPosOfCam", &CameraShake::m_originalPosOfCam)
        .Doc("Rest position of the camera, in local space, taken at start");
    t.State("m_shakeLength", &CameraShake::m_shakeLength).Doc("Seconds of shaking left");
    t.State("m_shakeFrequency", &CameraShake::m_shakeFrequency).Doc("Size of the random shake offset, in local units");
}

void CameraShake::OnEnable() { Instance = this; }

void CameraShake::Start() { m_originalPosOfCam = transform()->localPosition(); }

void CameraShake::Update() {
    if (m_shakeLength > 0) {
        // The step comes before the countdown, so even a length shorter than one frame gives one
        // step.
        Shake();
        m_shakeLength -= Time::deltaTime();
    }
}

void CameraShake::Shake() {
    // Always centred on the rest position, so successive offsets never drift.
    transform()->SetLocalPosition(m_originalPosOfCam + Random::insideUnitSphere() * m_shakeFrequency);
}

void CameraShake::Shake(float length, float frequency) {
    m_shakeLength = length;
    m_shakeFrequency = frequency;
}
