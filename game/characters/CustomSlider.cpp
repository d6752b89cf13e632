/*
 * Draws a value as the filled part of an image and, if a text is set, as a number with a suffix.
 * Start and SetValue both end in Redraw, which limits the value, rounds it if asked, and then
 * updates fill and label from the result. The adjusted number is written back to the value field,
 * so readers see what was drawn and not what was passed in.
 */
#include "game/characters/CustomSlider.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

STONEWOOD_COMPONENT(CustomSlider, "CustomSlider");
STONEWOOD_RECORD(CustomHealthEvents);

void CustomSlider::Describe(TypeBuilder<CustomSlider>& t) {
    t.Field("value", &CustomSlider::value)
        .Doc("Current value; kept between minValue and maxValue when drawn");
    t.Field("maxValue", &CustomSlider::maxValue)
        .Doc("Value drawn as a full bar; the fill is value / maxValue");
    t.Field("minValue", &CustomSlider::minValue)
        .Doc("Lowest value allowed; it does not move the empty end of the fill");
    t.State("m_image", &CustomSlider::m_image).Doc("Image on the same object whose fill shows the value");
    t.Field("convertValuesToInt", &CustomSlider::convertValuesToInt)
        .Doc("Round the value up to a whole number before drawing it");
    t.Field("_valueText", &CustomSlider::_valueText)
        .Doc("Text that shows the value as a number; empty for no label");
    t.Field("_additionalTextToAddAtTheEndOfTheText", &CustomSlider::_additionalTextToAddAtTheEndOfTheText)
        .Doc("Suffix written after the number in the label, such as a unit; empty for none");
    t.Method("SetValue", &CustomSlider::SetValue);
}

void CustomHealthEvents::Describe(TypeBuilder<CustomHealthEvents>& t) {
    t.Field("triggerOnThisValue", &CustomHealthEvents::triggerOnThisValue)
        .Doc("Health at or below which a hit fires the hook");
    t.Field("_event", &CustomHealthEvents::_event)
        .Doc("Fired on every hit that leaves health at or below the threshold");
}

// Shows the value set in the level before anyone calls SetValue.
void CustomSlider::Start() { Redraw(); }

void CustomSlider::SetValue(float v) {
    value = v;
    Redraw();
}

void CustomSlider::Redraw() {
    // Upper bound first, then the lower one: when the bounds cross, the minimum wins.
    if (value > maxValue) value = maxValue;
    if (value < minValue) value = minValue;

    // The image is looked up on the first redraw and again on later ones until it is found; the
    // flag keeps a missing image from warning each time. The label is still updated without it.
    if (!m_image) {
        m_image = GetComponent<Image>();
        if (!m_image && !m_warnedNoImage) {
            m_warnedNoImage = true;
            Diag::Warn("\"" + gameObject()->Path() + "\" > CustomSlider: no Image on the same object to fill");
        }
    }

    // Rounding comes after the limits and before the fill, so bar and label agree: 2.1 with a
    // maximum of 10 becomes 3 and fills 0.3 of the bar.
    if (convertValuesToInt) value = std::ceil(value);

    // The fill is value / maxValue; the minimum does not enter it.
    float factor = value * 100.0f / maxValue / 100.0f;
    if (std::isnan(factor)) factor = 0;  // maxValue 0 with value 0: draw empty rather than NaN
    if (m_image) m_image->SetFillAmount(Mathf::Lerp(0.0f, 1.0f, factor));

    if (_valueText) {
        std::string label = FormatNumber(static_cast<double>(value));
        if (!_additionalTextToAddAtTheEndOfTheText.empty()) label += _additionalTextToAddAtTheEndOfTheText;
        _valueText->text = label;
    }
}
