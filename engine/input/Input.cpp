/*
 * Keeps the set of keys pressed for the frame, with free functions that forward to the InputSystem
 * of the current world. Without a world or an input system, a query answers false and a press is
 * dropped.
 */
#include "engine/input/Input.h"

#include <cctype>

static const bool g_inputSystem = [] {
    World::RegisterSystemFactory(SystemOrder::Input, [](World&) { return std::make_unique<InputSystem>(); });
    return true;
}();

static std::string KeyName(const std::string& key) {
    std::string k = key;
    // Only one-character names are folded: "a" and "A" both become "A", while "Space" must match
    // exactly.
    if (k.size() == 1) k[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    return k;
}

void InputSystem::PressKey(const std::string& key) {
    if (!key.empty()) m_down.insert(KeyName(key));
}

bool InputSystem::GetKeyDown(const std::string& key) const { return m_down.count(KeyName(key)) > 0; }

namespace Input {
bool GetKeyDown(const std::string& key) {
    World* w = World::Current();
    InputSystem* in = w ? InputSystem::Of(*w) : nullptr;
    return in && in->GetKeyDown(key);
}
void PressKey(const std::string& key) {
    World* w = World::Current();
    if (InputSystem* in = w ? InputSystem::Of(*w) : nullptr) in->PressKey(key);
}
}  // namespace Input
