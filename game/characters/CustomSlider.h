#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Ref.h"

class Image;
class Text;

// A flat progress bar drawn by filling an image, with an optional numeric label. Every SetValue
// redraws at once; a direct write of maxValue waits for the next SetValue.
class CustomSlider : public Component {
public:
    float value = 0;
    float maxValue = 1;
    float minValue = 0;

    void SetValue(float v);
    void Start() override;

    static void Describe(TypeBuilder<CustomSlider>& t);

private:
    void Redraw();

    Ref<Image> m_image;

public:
    bool convertValuesToInt = false;

private:
    Ref<Text> _valueText;
    std::string _additionalTextToAddAtTheEndOfTheText;
    bool m_warnedNoImage = false;
};

// A health threshold with the hook its owner fires on each hit that leaves its health at or
// below it.
struct CustomHealthEvents {
    int triggerOnThisValue = 0;
    EventHook _event;

    static const char* TypeName() { return "CustomHealthEvents"; }
    static void Describe(TypeBuilder<CustomHealthEvents>& t);
};
