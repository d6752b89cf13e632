/*
 * Builds the three hooks ApplyInput calls: one holds the stick, one toggles the pause or presses a
 * key, one clicks a widget. An empty result means the line was accepted, even if the click had no
 * effect.
 */
#include "app/replay/WidgetInput.h"

#include "app/replay/HeldStick.h"
#include "app/replay/PauseState.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

InputHooks WidgetInputHooks(HeldStick& stick, PauseState* pause) {
    InputHooks hooks;
    hooks.joystick = [&stick](World& world, float h, float v) -> std::string {
        stick.Hold(world, h, v);
        return "";
    };
    hooks.key = [pause](World& world, const std::string& key) -> std::string {
        // Escape ends here and is not passed to the InputSystem as a key press.
        if (key == "Escape") {
            if (pause) pause->Toggle(world);
            else PauseState().Toggle(world);  // the panel's own state is all there is
            return "";
        }
        auto* input = InputSystem::Of(world);
        if (!input) return "no key input in this world";
        input->PressKey(key);
        return "";
    };
    hooks.click = [](World&, GameObject* go, Component* comp) -> std::string {
        // A named component is tried as a Toggle, then as a Button. Without one only the object's
        // Button is looked for, so a toggle has to be named, as in "#music:Toggle".
        if (auto* toggle = comp ? dynamic_cast<Toggle*>(comp) : nullptr) {
            if (!toggle->Click()) Diag::Warn("click on \"" + go->name + "\": the toggle is hidden or not interactable");
            return "";
        }
        Button* button = comp ? dynamic_cast<Button*>(comp) : go->GetComponent<Button>();
        if (!button) return comp ? "not a Button or Toggle: " + comp->TypeName() : "object \"" + go->name + "\" has no Button";
        // A press on a hidden or locked button does nothing, as it would on screen.
        if (!button->Click()) Diag::Warn("click on \"" + go->name + "\": the button is hidden or not interactable");
        return "";
    };
    return hooks;
}
