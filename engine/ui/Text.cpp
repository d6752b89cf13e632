#include "engine/ui/Text.h"

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Text, "Text");

void Text::Describe(TypeBuilder<Text>& t) {
    t.Base<Widget>();
    t.Field("text", &Text::text);
    t.Field("color", &Text::color);
    t.Field("fontSize", &Text::fontSize).Min(0);
    t.Method("SetText", &Text::SetText);
}
