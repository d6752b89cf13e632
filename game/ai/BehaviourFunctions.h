/*
 * Numbers the behaviours a task can name and registers the same pairs for reflection, so a new
 * behaviour has to be added to the enum and to the macro's list alike.
 */
#pragma once
#include "engine/reflect/Enum.h"

// The AI's behaviours.
enum class BehaviourFunctions : int {
    Build = 0,
    GatheringStone = 1,
    GatheringGold = 2,
    GatheringWood = 3,
    AttackPlayerTroops = 4,
    AttackPlayerBuildings = 5,
    HireCatapult = 6,
    BuySword = 7,
    Escape = 8,
    AttackPlayer = 9,
};
STONEWOOD_ENUM(BehaviourFunctions, {"Build", 0}, {"GatheringStone", 1}, {"GatheringGold", 2},
               {"GatheringWood", 3}, {"AttackPlayerTroops", 4}, {"AttackPlayerBuildings", 5},
               {"HireCatapult", 6}, {"BuySword", 7}, {"Escape", 8}, {"AttackPlayer", 9})
