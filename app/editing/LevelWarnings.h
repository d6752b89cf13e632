#pragma once
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"

class World;

// Things a level may say that load without an error but make no sense to play: something to
// gather, build, buy or take standing off the walkable field (outside the navigation mesh and
// its fence), a stage with a negative price or none at all, a zone with a negative price, a side
// whose buildings can never bring its bar to 100. One line each, "FILE: warning: ...", naming the
// object by its id and, when the file says, what made it.
// `world` holds the loaded scene; `doc` is the file as read (for the objects' "source").
std::vector<std::string> LevelWarnings(World& world, const Json& doc, const std::string& file);
