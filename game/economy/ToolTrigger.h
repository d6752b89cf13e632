#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/economy/ToolTypes.h"

class ToolManager;
class CustomSlider;

// A tool station: a character without the station's tool who stands in its trigger volume fills
// the bar; a full bar hands the tool over. Otherwise the bar drains.
class ToolTrigger : public Component {
public:
    ToolTypes tool = ToolTypes::PickAxe;

    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Describe(TypeBuilder<ToolTrigger>& t);

private:
    Ref<ToolManager> m_toolManager;
    float _pickingUpSpeed = 0;
    Ref<CustomSlider> _slider;
};
