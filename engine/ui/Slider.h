#pragma once
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetVisitor.h"

// A bar whose value stays within [minValue, maxValue]: a value above the maximum becomes the
// maximum, then one below the minimum becomes the minimum, so when the bounds cross the minimum
// wins. Changing a bound applies the same rule to the current value.
class Slider : public Widget {
public:
    static void Describe(TypeBuilder<Slider>& t);
    void Awake() override;
    void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

    float value() const { return m_value; }
    float minValue() const { return m_minValue; }
    float maxValue() const { return m_maxValue; }
    void SetValue(float v);
    void SetMinValue(float v);
    void SetMaxValue(float v);
    // Where the value sits between the bounds, 0 to 1 (0 when the bounds meet or cross).
    float normalizedValue() const;

    // The rule above, for a value and two bounds.
    static float Keep(float v, float lo, float hi);

private:
    float m_minValue = 0;
    float m_maxValue = 1;
    float m_value = 0;
};
