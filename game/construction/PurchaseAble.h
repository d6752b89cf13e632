#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/EventHook.h"

// One stage of a building: the stone and wood it asks for, what has been paid, and its hooks.
// Buildings keep their stages in a list and point at the one under construction.
struct PurchaseAble {
    bool done = false;
    int requiredStone = 0;
    int requiredWood = 0;
    int recievedStones = 0;
    int recievedWoods = 0;
    EventHook onDone;
    EventHook onRecievedRequiredWoods;   // every spending step that finds the wood need met
    EventHook onRecievedRequiredStones;  // every spending step that finds the stone need met

    static const char* TypeName() { return "PurchaseAble"; }
    static void Describe(TypeBuilder<PurchaseAble>& t);
};
