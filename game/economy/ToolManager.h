#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "game/economy/ToolTypes.h"

// Records the tool in a character's hand and fires one level hook per change request. The hooks
// fire on every request, also when the tool is already in hand: the gathering sensor asks for the
// node's tool on every hit, so level hooks must tolerate repetition.
class ToolManager : public Component {
public:
    ToolTypes tool = ToolTypes::PickAxe;

    // `reason` only documents why the change was asked for; it has no effect.
    void ChangeTool(ToolTypes toolType, const std::string& reason);

    static void Describe(TypeBuilder<ToolManager>& t);

private:
    EventHook onChangingToPickAxe;
    EventHook onChangingToAxe;
    EventHook onChangingToSword;
};
