#pragma once
#include <functional>

#include "engine/scene/EventHook.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetVisitor.h"

// A push button. A click runs the calls bound to `onClick` in level data, then the listeners
// that components added (for example in their start step), in the order they were added.
class Button : public Widget {
public:
    static void Describe(TypeBuilder<Button>& t);
    void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

    bool interactable = true;
    EventHook onClick;

    void AddListener(std::function<void()> f) { onClick.AddListener(std::move(f)); }
    // A press by the player (viewer, input script). Ignored while the button is hidden or not
    // interactable; returns whether it was taken.
    bool pressable() const override { return true; }
    bool Click() override;

private:
    void ClickStep() { Click(); }
};
