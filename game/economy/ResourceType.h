#pragma once
#include "engine/reflect/Enum.h"

// The kinds of resource a backpack counts and a pickup carries.
enum class ResourceType : int {
    Stone = 0,
    Wood = 1,
    Gold = 2,
    Gem = 3,
    Iron = 4,
};
STONEWOOD_ENUM(ResourceType, {"Stone", 0}, {"Wood", 1}, {"Gold", 2}, {"Gem", 3}, {"Iron", 4})
