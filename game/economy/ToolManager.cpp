#include "game/economy/ToolManager.h"

STONEWOOD_COMPONENT(ToolManager, "ToolManager");

void ToolManager::Describe(TypeBuilder<ToolManager>& t) {
    t.Field("tool", &ToolManager::tool);
    t.Field("onChangingToPickAxe", &ToolManager::onChangingToPickAxe);
    t.Field("onChangingToAxe", &ToolManager::onChangingToAxe);
    t.Field("onChangingToSword", &ToolManager::onChangingToSword);
}

void ToolManager::ChangeTool(ToolTypes toolType, const std::string& /*reason*/) {
    tool = toolType;
    if (toolType == ToolTypes::Axe)
        onChangingToAxe.Invoke();
    else if (toolType == ToolTypes::PickAxe)
        onChangingToPickAxe.Invoke();
    else
        onChangingToSword.Invoke();
}
