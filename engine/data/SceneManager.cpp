/*
 * Turns a scene name or a file path into text, a scene name and a build index, then passes them to
 * one shared step that swaps the world's scene. The named route goes through the build list and
 * the data folder, while the path route reads the file directly. Failures are logged and come back
 * as false.
 */
#include "engine/data/SceneManager.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/data/LevelLoader.h"
#include "engine/scene/World.h"

namespace SceneManager {

void Install(World& world, std::shared_ptr<GameData> data) {
    world.SetService<GameData>(data);
    std::weak_ptr<GameData> weak = data;
    // The closure is stored in the world, so it holds the data weakly and does not itself keep it
    // alive.
    world.sceneLoader = [weak](World& w, const std::string& name) {
        auto d = weak.lock();
        if (!d) {
            Diag::Error("LoadScene(\"" + name + "\"): no game data");
            return false;
        }
        return LoadNow(w, *d, name);
    };
}

static bool LoadText(World& world, GameData& data, const std::string& text, const std::string& file,
                     const std::string& name, int index) {
    // Clearing waits for this callback, so a text with errors leaves the old objects, name and
    // index in place.
    auto r = LevelLoader::LoadScene(world, data, text, file, [&] {
        world.ClearScene();
        world.sceneName = name;
        world.sceneBuildIndex = index;
    });
    for (auto& e : r.errors) Diag::Error(e);
    return r.ok();
}

bool LoadNow(World& world, GameData& data, const std::string& name) {
    // Build list problems are logged on each load by name but do not stop it.
    for (auto& e : data.BuildListErrors()) Diag::Error(e);
    int index = data.BuildIndex(name);
    if (index < 0) {
        std::string known;
        for (auto& s : data.BuildList()) known += (known.empty() ? "" : ", ") + s;
        Diag::Error("LoadScene: no scene \"" + name + "\" in " + data.DisplayName("build.json") + " (" +
                    (known.empty() ? "it lists none" : "it lists " + known) + "); the current scene stays");
        return false;
    }
    const std::string rel = "scenes/" + name + ".json";
    std::string text, err;
    if (!data.ReadFile(rel, text, err)) {
        Diag::Error("LoadScene(\"" + name + "\"): " + err);
        return false;
    }
    return LoadText(world, data, text, data.DisplayName(rel), name, index);
}

bool LoadFile(World& world, GameData& data, const std::string& path) {
    std::string text, why;
    if (ReadTextFile(path, kMaxLevelFileBytes, text, why) != TextFileResult::Read) {
        Diag::Error(path + ": cannot read the file (" + why + ")");
        return false;
    }
    std::string name = std::filesystem::path(path).stem().string();
    // A negative index is accepted here, unlike in LoadNow.
    return LoadText(world, data, text, path, name, data.BuildIndex(name));
}

}  // namespace SceneManager
