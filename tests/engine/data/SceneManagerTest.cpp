/*
 * Checks how scenes named in a build list get into a World, using files held in memory. Install
 * ties the data to the world, LoadNow puts a scene in at once, and LoadScene leaves the change to
 * the end of the next Step. The tests cover objects that survive a change, failed loads that leave
 * the running scene alone, and the errors a faulty build list gives.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/LevelLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace scene_manager_test {

namespace {

// Marks itself to survive scene loads when asked to.
class TestKeeper : public Component {
public:
    bool keep = false;
    int m_destroyed = 0;
    // Static, so that it outlives the components it counts. It also carries over between tests, so
    // a test sets it to 0 just before the change it measures.
    static int s_destroyed;
    void Awake() override {
        if (keep) gameObject()->dontDestroyOnLoad = true;
    }
    void OnDestroy() override { ++s_destroyed; }
    static void Describe(TypeBuilder<TestKeeper>& t) { t.Field("keep", &TestKeeper::keep); }
};
int TestKeeper::s_destroyed = 0;
STONEWOOD_COMPONENT(TestKeeper, "TestKeeper");

std::shared_ptr<GameData> Levels() {
    auto data = std::make_shared<GameData>("/nonexistent-stonewood-data", "levels");
    // The position in this list is the build index: startup is 0, one is 1.
    data->AddFile("build.json", R"({"scenes": ["startup", "one", "broken"]})");
    data->AddFile("scenes/startup.json", R"({"objects": [
        { "id": "manager", "name": "Manager", "components": [ { "type": "TestKeeper", "keep": true } ] },
        { "id": "intro", "name": "Intro", "components": [ { "type": "TestKeeper" } ] } ]})");
    data->AddFile("scenes/one.json", R"({"objects": [ { "id": "level", "name": "Level" } ]})");
    data->AddFile("scenes/broken.json", R"({"objects": [ { "id": "x", "components": [ { "type": "Nope" } ] } ]})");
    return data;
}

}  // namespace

TEST(SceneManager, LoadsByNameAtTheEndOfTheFrameKeepingSurvivors) {
    auto data = Levels();
    World w;
    SceneManager::Install(w, data);
    EXPECT_EQ(w.GetService<GameData>(), data.get());
    ASSERT_TRUE(SceneManager::LoadNow(w, *data, "startup"));
    EXPECT_EQ(w.sceneName, "startup");
    EXPECT_EQ(w.sceneBuildIndex, 0);
    GameObject* manager = w.FindById("manager");
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->dontDestroyOnLoad);

    // Intro's keeper goes with its scene and manager's stays, so the count must come out as
    // exactly 1.
    TestKeeper::s_destroyed = 0;
    w.LoadScene("one");
    EXPECT_NE(w.FindById("intro"), nullptr);  // not before the end of the frame
    w.Step(1.0f / 60);
    EXPECT_EQ(w.sceneName, "one");
    EXPECT_EQ(w.sceneBuildIndex, 1);
    EXPECT_EQ(w.FindById("intro"), nullptr);
    EXPECT_EQ(TestKeeper::s_destroyed, 1);
    // The same pointer as before: the object was carried over, not built again.
    EXPECT_EQ(w.FindById("manager"), manager);
    EXPECT_NE(w.FindById("level"), nullptr);
}

TEST(SceneManager, UnknownOrBrokenSceneKeepsTheCurrentOne) {
    auto data = Levels();
    World w;
    SceneManager::Install(w, data);
    ASSERT_TRUE(SceneManager::LoadNow(w, *data, "one"));
    // "two" is not in the build list, "broken" is listed but holds a component type that is not
    // registered, and "../one" is a path, not a listed name.
    for (const char* name : {"two", "broken", "../one"}) {
        // Drops older messages, so that diag[0] below belongs to this load.
        Diag::Take();
        Diag::SetQuiet(true);
        w.LoadScene(name);
        w.Step(1.0f / 60);
        Diag::SetQuiet(false);
        auto diag = Diag::Take();
        ASSERT_FALSE(diag.empty()) << name;
        EXPECT_EQ(diag[0].rfind("error: ", 0), 0u) << diag[0];
        EXPECT_EQ(w.sceneName, "one") << name;
        EXPECT_EQ(w.sceneBuildIndex, 1);
        EXPECT_NE(w.FindById("level"), nullptr) << name;
    }
}

TEST(SceneManager, BuildListErrorsAreReported) {
    auto data = std::make_shared<GameData>("/nonexistent-stonewood-data", "levels");
    // Lines and columns count from 1: the 3 is the 18th character of the first line; on the
    // second, the repeated "a" starts at 3, "../b" at 8 and the key "extra" at 17. The unknown key
    // is expected first although it stands last in the text.
    data->AddFile("build.json", "{\"scenes\": [\"a\", 3,\n  \"a\", \"../b\"], \"extra\": 1}");
    auto& errors = data->BuildListErrors();
    ASSERT_EQ(errors.size(), 4u);
    // Each error names the value's line and column too.
    EXPECT_NE(errors[0].find("levels/build.json: unknown key \"extra\" (line 2, column 17)"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("scenes[1]: expected a scene name, got 3 (line 1, column 18)"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("scene \"a\" listed twice (line 2, column 3)"), std::string::npos) << errors[2];
    EXPECT_NE(errors[3].find("\"../b\" leaves data/"), std::string::npos) << errors[3];
    EXPECT_NE(errors[3].find("(line 2, column 8)"), std::string::npos) << errors[3];
}

TEST(SceneManager, TheRealBuildListReadsCleanly) {
    GameData data(STONEWOOD_SOURCE_DATA);
    EXPECT_TRUE(data.BuildListErrors().empty());
    EXPECT_EQ(data.BuildIndex("000"), 1);
}

}  // namespace scene_manager_test
