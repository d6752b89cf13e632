#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/match/MatchSession.h"
#include "engine/data/GameData.h"
#include "engine/scene/World.h"

// A scene built from a JSON snippet for a test, stepped at a fixed frame time with a seed.
//
//   SceneFixture f(R"({"objects": [{"id": "rock", "components": [{"type": "Resource"}]}]})");
//   f.StepSeconds(2);
//   EXPECT_EQ(f.Get<Resource>("rock")->m_hits, 1);
//
// Templates named in the snippet come from `templates` ("templates/NAME" -> JSON text) and
// otherwise from the real data/templates; assets from `assetsJson` (the assets.json form) or,
// when it is empty, the real data/assets.json. world.LoadScene(name) loads the real scenes.
struct SceneFixture {
    // Fails the test (ADD_FAILURE) with every load error when the scene does not load.
    explicit SceneFixture(const std::string& sceneJson, uint64_t seed = 1,
                          std::map<std::string, std::string> templates = {}, std::string assetsJson = "");

    MatchSession session;  // set up as every match is, without a user folder
    std::shared_ptr<GameData> data;
    World& world;
    std::vector<std::string> errors;  // load errors, if any

    void Step(int frames = 1, float dt = 1.0f / 60);
    void StepSeconds(float seconds, float dt = 1.0f / 60);
    GameObject* Obj(const std::string& id);  // by level-data id
    template <class T>
    T* Get(const std::string& id) {  // component T on that object
        GameObject* go = Obj(id);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

// The game data a fixture uses: the real data folder with in-memory templates and assets.
std::shared_ptr<GameData> MakeTestGameData(const std::map<std::string, std::string>& templates = {},
                                           const std::string& assetsJson = "");

// For error tests: checks the scene and returns the error lines instead of failing.
std::vector<std::string> LoadErrors(const std::string& sceneJson, std::map<std::string, std::string> templates = {});
