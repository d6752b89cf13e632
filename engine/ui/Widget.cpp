/*
 * Registers the placement fields shared by widgets and computes where a widget sits. ScreenRect
 * and WorldPosition do not look at placement, so the caller picks the one that fits.
 */
#include "engine/ui/Widget.h"

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/GameObject.h"

// The placement fields are shared by every widget; widgets list Widget as their base.
static const bool g_widgetRegistered = [] {
    TypeInfo& t = TypeRegistry::Get().Add("Widget", std::type_index(typeid(Widget)));
    // The dynamic_cast accepts derived widgets as well as plain ones.
    t.isInstance = [](const Object* o) { return dynamic_cast<const Widget*>(o) != nullptr; };
    TypeBuilder<Widget> b(t);
    Widget::Describe(b);
    return true;
}();

void Widget::Describe(TypeBuilder<Widget>& t) {
    t.Field("placement", &Widget::placement).Doc("Draw the widget on the screen or in the world");
    t.Field("anchor", &Widget::anchor).Doc("Screen point the widget hangs from: (0, 0) bottom left to (1, 1) top right");
    t.Field("offset", &Widget::offset).Doc("Shift of the widget's centre from its anchor, in reference pixels");
    t.Field("size", &Widget::size).Doc("Width and height: reference pixels on the screen, units in the world");
    t.Field("follow", &Widget::follow).Doc("World widgets: the object they float at (empty: the widget's own object)");
    t.Field("worldOffset", &Widget::worldOffset).Doc("World widgets: shift from the followed object, in units");
}

// With the default size and anchor, offset (0, 100) and a 1080 by 960 canvas, scale is 0.5, the
// centre is (540, 430) and the result is {490, 415, 100, 30}.
Widget::Rect Widget::ScreenRect(float canvasWidth, float canvasHeight) const {
    float scale = canvasHeight / kCanvasHeight;
    float w = size[0] * scale, h = size[1] * scale;
    float cx = anchor[0] * canvasWidth + offset[0] * scale;
    // Anchor and offset count upwards while the canvas counts down, hence the flip and the minus.
    float cy = (1 - anchor[1]) * canvasHeight - offset[1] * scale;
    return {cx - w / 2, cy - h / 2, w, h};
}

Vector3 Widget::WorldPosition() const {
    const Transform* t = follow ? follow.get() : transform();
    return t->position() + worldOffset;
}
