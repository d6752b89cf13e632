#pragma once
#include <array>

#include "engine/core/Vector3.h"
#include "engine/reflect/Enum.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

template <class T>
class TypeBuilder;
class WidgetVisitor;

enum class WidgetPlacement { Screen = 0, World = 1 };
STONEWOOD_ENUM(WidgetPlacement, {"Screen", 0}, {"World", 1})

// Where the viewer draws a widget, in one of two ways:
// - on the screen: `anchor` is a point of the screen from (0, 0) bottom left to (1, 1) top right;
//   `offset` moves the widget's centre from there and `size` is its width and height, both in
//   reference pixels of a canvas 1920 pixels high (the viewer scales them with the window);
// - in the world: centred at `follow` (the widget's own object when not set) plus `worldOffset`,
//   `size` in world units, turned toward the camera by the viewer.
// A widget is shown while it is enabled and its object is active. Headless it is data.
class Widget : public Component {
public:
    static void Describe(TypeBuilder<Widget>& t);

    static constexpr float kCanvasHeight = 1920;

    WidgetPlacement placement = WidgetPlacement::Screen;
    std::array<float, 2> anchor = {0.5f, 0.5f};
    std::array<float, 2> offset = {0, 0};
    std::array<float, 2> size = {200, 60};
    Ref<Transform> follow;
    Vector3 worldOffset;

    struct Rect {
        float x, y, width, height;  // top-left corner, y down, in the canvas' pixels
        bool Contains(float px, float py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
    };
    // The screen rectangle on a canvas of the given size (pixels, y down), scaled so that the
    // canvas height counts as kCanvasHeight reference pixels.
    Rect ScreenRect(float canvasWidth, float canvasHeight) const;
    // The centre of a world widget.
    Vector3 WorldPosition() const;
    bool visible() const { return isActiveAndEnabled(); }

    // Calls the visitor's Visit for the widget's own class (WidgetVisitor.h); none for a widget
    // that is only a place on the screen.
    virtual void Accept(WidgetVisitor&) const {}
    // Whether the player presses it (a button, a toggle), and a press: ignored while the widget
    // is hidden or not interactable; returns whether it was taken.
    virtual bool pressable() const { return false; }
    virtual bool Click() { return false; }
};
