// Connects the sim to the engine's input, widgets and outside services: joystick lines hold the
// on-screen stick, key lines press keys, click lines press buttons; service calls are logged.
#include "app/InputScript.h"
#include "app/Sim.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace {

struct HeldStick {
    bool set = false;
    float h = 0, v = 0;
};
HeldStick& Held() {
    static HeldStick held;
    return held;
}

void ApplyStick(World& world) {
    if (!Held().set) return;
    // Every stick of the scene: a level may swap the stick's object, and a scene load brings a
    // new one; the script's deflection holds for all of them until its next joystick line.
    for (Joystick* j : world.FindObjectsOfType<Joystick>()) j->SetInput(Held().h, Held().v);
}

const bool g_wired = [] {
    auto& hooks = SimInputHooks();
    hooks.joystick = [](World& world, float h, float v) -> std::string {
        Held() = {true, h, v};
        ApplyStick(world);
        return "";
    };
    hooks.key = [](World& world, const std::string& key) -> std::string {
        auto* input = InputSystem::Of(world);
        if (!input) return "no key input in this world";
        input->PressKey(key);
        return "";
    };
    hooks.click = [](World&, GameObject* go, Component* comp) -> std::string {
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
    SimHooks().beforeStep.push_back([](SimRun& run) { ApplyStick(run.world); });
    // The real services, writing events.jsonl in the user data dir; the --events file hears
    // every call as well.
    SimHooks().beforeLoad.push_back([](SimRun& run) {
        auto services = InstallDefaultServices(run.world, run.userDataDir);
        if (services && services->events) {
            auto write = run.writeEvent;
            services->events->listener = [write](const ServiceCall& c) { write(c.ToJson()); };
        }
    });
    return true;
}();

}  // namespace
