#pragma once
#include <set>
#include <string>

#include "engine/scene/World.h"

// Keys that went down in the current frame. The viewer or the input script presses them before
// the frame is stepped; they are cleared at the end of the frame. Key names are as the viewer
// reports them: "A" to "Z", "0" to "9", "Space", "Escape", "Return", "F1"...; letters are
// matched without regard to case.
class InputSystem : public WorldSystem {
public:
    static InputSystem* Of(World& w) { return w.GetSystem<InputSystem>(); }
    void PressKey(const std::string& key);
    bool GetKeyDown(const std::string& key) const;
    void EndOfFrame() override { m_down.clear(); }

private:
    std::set<std::string> m_down;
};

namespace Input {
bool GetKeyDown(const std::string& key);
// Feeds a key press for the next (or current) frame of the current world.
void PressKey(const std::string& key);
}  // namespace Input
