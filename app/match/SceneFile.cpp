/*
 * Wraps the world's scene loader so that one name, the stem of `path`, loads from that file, while
 * other names go to the loader found there before.
 */
#include "app/match/SceneFile.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/World.h"

void InstallSceneFile(World& world, std::shared_ptr<GameData> data, const std::string& path) {
    // Held weakly, so the loader kept by the world does not keep the game data alive.
    std::weak_ptr<GameData> weak = data;
    const std::string stem = std::filesystem::path(path).stem().string();
    auto byName = world.sceneLoader;
    world.sceneLoader = [weak, path, stem, byName](World& w, const std::string& name) {
        auto d = weak.lock();
        if (d && name == stem) return SceneManager::LoadFile(w, *d, path);
        if (byName) return byName(w, name);
        Diag::Error("LoadScene(\"" + name + "\"): no scene loader");
        return false;
    };
}
