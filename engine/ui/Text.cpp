/*
 * Publishes the label's words, colour and letter size on top of the placement fields it takes over
 * from Widget through Base.
 */
#include "engine/ui/Text.h"

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Text, "Text");

void Text::Describe(TypeBuilder<Text>& t) {
    t.Base<Widget>();
    t.Field("text", &Text::text).Doc("The words shown");
    t.Field("color", &Text::color).Doc("Colour of the letters");
    t.Field("fontSize", &Text::fontSize).Min(0)
        .Doc("Letter size: reference pixels on the screen, hundredths of a unit in the world");
    t.Method("SetText", &Text::SetText);
}
