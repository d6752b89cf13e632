#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class CustomSlider;

// A fill bar that level hooks restart with ResetCoolDown and that then fills with time. The
// amount itself is not bounded; the slider shows it clamped to its range.
class CollectingCoolDown : public Component {
public:
    void ResetCoolDown();

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<CollectingCoolDown>& t);

private:
    float m_fillAmount = 0;
    Ref<CustomSlider> m_slider;
    float _fillSpeed = 0;
    bool m_active = false;
};
