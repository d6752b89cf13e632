/*
 * Wraps the world's scene loader in one that answers to the file's own name and hands other names
 * on to the loader it replaced.
 */
#include "app/SceneFile.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/World.h"

void InstallSceneFile(World& world, std::shared_ptr<GameData> data, const std::string& path) {
    // The world keeps the loader, so a weak pointer stops it from prolonging the game data's life.
    std::weak_ptr<GameData> weak = data;
    // "scenes/Arena.json" gives "Arena", which the requested name must match exactly.
    const std::string stem = std::filesystem::path(path).stem().string();
    auto byName = world.sceneLoader;
    world.sceneLoader = [weak, path, stem, byName](World& w, const std::string& name) {
        auto d = weak.lock();
        if (d && name == stem) return SceneManager::LoadFile(w, *d, path);
        if (d && d->BuildIndex(stem) < 0) {
            Diag::Error(path + " is not a scene of " + d->DisplayName("build.json") + ", so no scene comes after it (asked for \"" +
                        name + "\"); the current scene stays");
            return false;
        }
        return byName ? byName(w, name) : false;
    };
}
