/*
 * Describes the button to the reflection layer and turns a press into `onClick` calls, provided
 * the button is active, enabled and interactable.
 */
#include "engine/ui/Button.h"

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Button, "Button");

void Button::Describe(TypeBuilder<Button>& t) {
    t.Base<Widget>();
    t.Field("interactable", &Button::interactable).Doc("The button takes presses (when off, clicks are ignored)");
    t.Field("onClick", &Button::onClick).Doc("Calls made when the button is pressed");
    // Registers the void wrapper, so a click made by method name drops Click's result.
    t.Method("Click", &Button::ClickStep).Fires("onClick");
}

bool Button::Click() {
    if (!isActiveAndEnabled() || !interactable) return false;
    onClick.Invoke();
    return true;
}
