#pragma once
#include <memory>
#include <string>

class World;
class GameData;

// For a scene opened from a file (`--scene`) rather than by its name in the build list: a load of
// that scene again (Replay, a live reload) reads the same file. A load of any other scene by name
// (the next-level button, the start-up scene's saved level) goes to the build list, as it does
// everywhere else; a scene outside the list only has no place in the build order. Call after
// SceneManager::Install.
void InstallSceneFile(World& world, std::shared_ptr<GameData> data, const std::string& path);
