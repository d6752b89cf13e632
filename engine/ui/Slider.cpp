/*
 * Publishes the bar's bounds and value, and passes the value through Keep on waking and after each
 * setter, so the three fields agree again before the call returns.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Slider, "Slider");

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Base<Widget>();
    t.Field("minValue", &Slider::m_minValue).Doc("Lowest value the bar holds");
    t.Field("maxValue", &Slider::m_maxValue).Doc("Highest value the bar holds, where the bar is full");
    t.Field("value", &Slider::m_value).Doc("Current value, kept between the minimum and the maximum");
    t.Method("SetValue", &Slider::SetValue);
}

float Slider::Keep(float v, float lo, float hi) {
    if (std::isnan(v)) v = lo;
    // The upper bound goes first so that the lower one has the last word: Keep(5, 10, 3) drops to
    // 3, then rises to 10.
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

// Level data sets the three fields directly; the rule holds from creation on.
void Slider::Awake() { m_value = Keep(m_value, m_minValue, m_maxValue); }

void Slider::SetValue(float v) { m_value = Keep(v, m_minValue, m_maxValue); }

void Slider::SetMinValue(float v) {
    m_minValue = v;
    m_value = Keep(m_value, m_minValue, m_maxValue);
}

void Slider::SetMaxValue(float v) {
    m_maxValue = v;
    m_value = Keep(m_value, m_minValue, m_maxValue);
}

float Slider::normalizedValue() const {
    // The negated test also catches NaN bounds, and equal bounds never reach the division.
    if (!(m_maxValue > m_minValue)) return 0;
    return (m_value - m_minValue) / (m_maxValue - m_minValue);
}
