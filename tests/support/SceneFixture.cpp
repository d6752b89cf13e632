/*
 * Lays a test's own templates and assets over the source data folder, then loads scene text into a
 * session whose world the test steps by hand. LoadErrors uses the same data but only returns what
 * the check finds, for scenes expected to be refused.
 */
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/LevelLoader.h"

std::shared_ptr<GameData> MakeTestGameData(const std::map<std::string, std::string>& templates,
                                           const std::string& assetsJson) {
    auto data = std::make_shared<GameData>(STONEWOOD_SOURCE_DATA, "data");
    for (auto& [name, text] : templates) {
        // Short names are completed: "door" is added as "templates/door.json", and a full path
        // stays as it is.
        std::string rel = name;
        if (rel.rfind("templates/", 0) != 0) rel = "templates/" + rel;
        if (rel.size() < 5 || rel.substr(rel.size() - 5) != ".json") rel += ".json";
        data->AddFile(rel, text);
    }
    if (!assetsJson.empty()) data->AddFile("assets.json", assetsJson);
    return data;
}

namespace {

// A match of its own without a user folder: no preferences file, and the recording services
// every world starts with, which the tests read.
MatchSetup FixtureSetup(std::shared_ptr<GameData> data, uint64_t seed) {
    MatchSetup setup;
    setup.data = std::move(data);
    setup.userFolder = false;
    setup.seed = seed;
    return setup;
}

}  // namespace

SceneFixture::SceneFixture(const std::string& sceneJson, uint64_t seed, std::map<std::string, std::string> templates,
                           std::string assetsJson)
    : session(FixtureSetup(MakeTestGameData(templates, assetsJson), seed)), data(session.data()), world(session.world()) {
    errors = session.LoadText(sceneJson, "scene.json", "test");
    if (!errors.empty()) {
        // ADD_FAILURE does not stop the test, so its body still runs after a failed load, with the
        // messages kept in errors.
        std::string all;
        for (auto& e : errors) all += "\n  " + e;
        ADD_FAILURE() << "the test scene does not load:" << all;
    }
}

void SceneFixture::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
}

void SceneFixture::StepSeconds(float seconds, float dt) {
    // Rounded, since a float quotient such as 29.9999 would lose a frame if truncated; half a
    // second at 1/60 gives 30 frames.
    Step(static_cast<int>(std::lround(seconds / dt)), dt);
}

GameObject* SceneFixture::Obj(const std::string& id) { return world.FindById(id); }

std::vector<std::string> LoadErrors(const std::string& sceneJson, std::map<std::string, std::string> templates) {
    auto data = MakeTestGameData(templates);
    return LevelLoader::CheckScene(*data, sceneJson, "scene.json");
}
