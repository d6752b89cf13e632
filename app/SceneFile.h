#pragma once
#include <memory>
#include <string>

class World;
class GameData;

// For a scene opened from a file (`--scene`) rather than by its name in the build list: a load of
// that scene again (Replay) reads the same file, and when the file is not in the build list a
// load of another scene (Next) says there is none and keeps the current one. Call after
// SceneManager::Install.
void InstallSceneFile(World& world, std::shared_ptr<GameData> data, const std::string& path);
