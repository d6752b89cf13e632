/*
 * Stores the requested tool and fires the one hook that belongs to it; ToolTrigger calls
 * ChangeTool once its bar is full.
 */
#include "game/economy/ToolManager.h"

STONEWOOD_COMPONENT(ToolManager, "ToolManager");

void ToolManager::Describe(TypeBuilder<ToolManager>& t) {
    t.Field("tool", &ToolManager::tool).Doc("the tool in hand at the start");
    t.Field("onChangingToPickAxe", &ToolManager::onChangingToPickAxe)
        .Doc("fired on every change to the pickaxe, also when already held");
    t.Field("onChangingToAxe", &ToolManager::onChangingToAxe)
        .Doc("fired on every change to the axe, also when already held");
    t.Field("onChangingToSword", &ToolManager::onChangingToSword)
        .Doc("fired on every change to the sword, also when already held");
}

void ToolManager::ChangeTool(ToolTypes toolType, const std::string& /*reason*/) {
    // Stored before the hook fires, so calls bound to the hook already read the new tool.
    tool = toolType;
    // Sword has no test of its own: a value other than Axe or PickAxe ends in the last branch.
    if (toolType == ToolTypes::Axe)
        onChangingToAxe.Invoke();
    else if (toolType == ToolTypes::PickAxe)
        onChangingToPickAxe.Invoke();
    else
        onChangingToSword.Invoke();
}
