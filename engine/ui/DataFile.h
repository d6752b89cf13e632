#pragma once
#include <filesystem>
#include <string>

#include "engine/core/Color.h"
#include "engine/reflect/FieldCodec.h"

// Helpers for asset entries of data/assets.json that name files or colours.

// Checks a file name given in an asset entry against the data-path rule (DataPath.h): relative,
// inside the data folder ("audio/hit.wav"). Returns "" or the reason it is refused.
std::string CheckDataFileName(const std::string& name);

// The file an asset entry names, inside the folder of the assets file being read
// (AssetDb::LoadingDir()). Sets `error` when the name is refused or the file would end up
// outside that folder (through a link, for example).
std::filesystem::path ResolveDataFile(const std::string& name, std::string& error);

// A colour written as "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] (0 to 1).
bool ReadColorValue(const Json& j, Color& out, std::string& error);
