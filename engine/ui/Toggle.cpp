/*
 * Publishes the switch and funnels presses through SetIsOn, so a click and a call from code notify
 * listeners by the same path.
 */
#include "engine/ui/Toggle.h"

#include "engine/reflect/TypeBuilder.h"

STONEWOOD_COMPONENT(Toggle, "Toggle");

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Base<Widget>();
    t.Field("isOn", &Toggle::m_isOn).Doc("The switch is on");
    t.Field("interactable", &Toggle::interactable).Doc("The switch takes presses (when off, clicks are ignored)");
    t.Field("onValueChanged", &Toggle::onValueChanged).Doc("Calls made each time the switch changes between on and off");
    t.Method("SetIsOn", &Toggle::SetIsOn);
    t.Method("Click", &Toggle::ClickStep).Fires("onValueChanged");
}

void Toggle::SetIsOn(bool on) {
    if (m_isOn == on) return;
    // Stored before the hook fires, so listeners read the new state, and one that sets it again
    // stops at the check above.
    m_isOn = on;
    onValueChanged.Invoke();
}

bool Toggle::Click() {
    if (!isActiveAndEnabled() || !interactable) return false;
    SetIsOn(!m_isOn);
    return true;
}
