#pragma once
#include "engine/scene/EventHook.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetVisitor.h"

// An on/off switch. `onValueChanged` fires after each change of the state (not when the same
// state is set again); C++ code may add listeners to it.
class Toggle : public Widget {
public:
    static void Describe(TypeBuilder<Toggle>& t);
    void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

    bool interactable = true;
    EventHook onValueChanged;

    bool isOn() const { return m_isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { m_isOn = on; }
    // A press by the player (viewer, input script): flips the state. Ignored while the toggle is
    // hidden or not interactable; returns whether it was taken.
    bool pressable() const override { return true; }
    bool Click() override;

private:
    void ClickStep() { Click(); }
    bool m_isOn = true;
};
