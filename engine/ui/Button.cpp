#include "engine/ui/Button.h"

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Button, "Button");

void Button::Describe(TypeBuilder<Button>& t) {
    t.Base<Widget>();
    t.Field("interactable", &Button::interactable);
    t.Field("onClick", &Button::onClick);
    t.Method("Click", &Button::ClickStep).Fires("onClick");
}

bool Button::Click() {
    if (!isActiveAndEnabled() || !interactable) return false;
    onClick.Invoke();
    return true;
}
