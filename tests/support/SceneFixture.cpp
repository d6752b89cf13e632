/*
 * Builds in-memory game data over the real data folder, loads a JSON scene into a seeded world
 * through LevelLoader, and advances that world by whole frames for tests.
 */
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/LevelLoader.h"
#include "engine/data/SceneManager.h"

std::shared_ptr<GameData> MakeTestGameData(const std::map<std::string, std::string>& templates,
                                           const std::string& assetsJson) {
    auto data = std::make_shared<GameData>(STONEWOOD_SOURCE_DATA, "data");
    for (auto& [name, text] : templates) {
        std::string rel = name;
        // Short and full names end up as the same path: "rock" and "templates/rock.json" both give
        // "templates/rock.json".
        if (rel.rfind("templates/", 0) != 0) rel = "templates/" + rel;
        if (rel.size() < 5 || rel.substr(rel.size() - 5) != ".json") rel += ".json";
        data->AddFile(rel, text);
    }
    if (!assetsJson.empty()) data->AddFile("assets.json", assetsJson);
    return data;
}

SceneFixture::SceneFixture(const std::string& sceneJson, uint64_t seed, std::map<std::string, std::string> templates,
                           std::string assetsJson)
    : data(MakeTestGameData(templates, assetsJson)) {
    // Seeded before the load, so that random draws made during loading repeat too.
    world.random.Seed(seed);
    SceneManager::Install(world, data);
    world.sceneName = "test";
    auto r = LevelLoader::LoadScene(world, *data, sceneJson, "scene.json");
    errors = r.errors;
    if (!errors.empty()) {
        std::string all;
        for (auto& e : errors) all += "\n  " + e;
        // Non-fatal: the constructor returns and the test body still runs, so Obj() may give null
        // there.
        ADD_FAILURE() << "the test scene does not load:" << all;
    }
}

void SceneFixture::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
}

void SceneFixture::StepSeconds(float seconds, float dt) {
    // Rounds to the nearest frame, as float division can land just under a whole number: at 1/60,
    // 2 s gives 120 frames and 0.005 s gives none.
    Step(static_cast<int>(std::lround(seconds / dt)), dt);
}

GameObject* SceneFixture::Obj(const std::string& id) { return world.FindById(id); }

std::vector<std::string> LoadErrors(const std::string& sceneJson, std::map<std::string, std::string> templates) {
    auto data = MakeTestGameData(templates);
    return LevelLoader::CheckScene(*data, sceneJson, "scene.json");
}
