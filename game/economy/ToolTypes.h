#pragma once
#include "engine/reflect/Enum.h"

// The tool in a character's hand.
enum class ToolTypes : int { PickAxe = 0, Axe = 1, Sword = 2 };
STONEWOOD_ENUM(ToolTypes, {"PickAxe", 0}, {"Axe", 1}, {"Sword", 2})
