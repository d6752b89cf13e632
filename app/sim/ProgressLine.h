#pragma once
#include <string>

class World;
class Autopilot;
class MatchWatch;

// One line on how a match stands: game time, both bars, the AI's task, what the autopilot does
// and the outcome once there is one.
std::string ProgressLine(World& world, const Autopilot* pilot, const MatchWatch& watch);

// The AI's task in progress by its behaviour's name, or "-".
std::string AiTaskName();
