#pragma once
#include <memory>
#include <string>

#include "engine/data/GameData.h"

class World;

// Scenes by name, from the build list of the game data (data/build.json). A load asked for with
// world.LoadScene(name) happens at the end of that frame: every object not marked
// dontDestroyOnLoad goes, the scene's objects come, and world.sceneName / sceneBuildIndex follow.
namespace SceneManager {

// Makes `data` the world's game data (also as a service, GetService<GameData>()) and its scene
// loader.
void Install(World& world, std::shared_ptr<GameData> data);

// Loads a scene by name at once. A name missing from the build list, or a file that does not
// load, is an engine error (stderr) and the current scene stays as it is.
bool LoadNow(World& world, GameData& data, const std::string& name);

// Loads a scene file that need not be in the build list (sim --scene, tests). The scene's name
// is the file's stem; its build index is its place in the build list, or -1.
bool LoadFile(World& world, GameData& data, const std::string& path);

}  // namespace SceneManager
