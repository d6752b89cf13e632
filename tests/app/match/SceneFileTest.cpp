#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/match/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/World.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace scene_file_test {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A level opened from a file replays from that file; any other scene is loaded by its name from
// the build list, as everywhere else, whether the file is in that list or not.
TEST(SceneFile, ReplayReadsTheSameFileAndOtherScenesComeFromTheBuildList) {
    for (const char* listed : {"mine", "elsewhere"}) {
        SCOPED_TRACE(std::string("build list of ") + listed + " and one");
        TempDir dir;
        dir.Write("data/build.json", std::string(R"({"scenes": [")") + listed + R"(", "one"]})");
        dir.Write("data/scenes/one.json", R"({"objects": [ { "id": "a", "name": "In the build list" } ]})");
        dir.Write(std::string("data/scenes/") + listed + ".json", R"({"objects": [ { "id": "a", "name": "Listed" } ]})");
        std::string file = dir.Write("mine.json", R"({"objects": [ { "id": "a", "name": "Mine" } ]})");
        World world;
        auto data = std::make_shared<GameData>(dir.path + "/data", "data");
        SceneManager::Install(world, data);
        InstallSceneFile(world, data, file);
        ASSERT_TRUE(SceneManager::LoadFile(world, *data, file));
        world.FindById("a")->name = "Changed while playing";

        world.LoadScene(world.sceneName);  // Replay
        world.Step(1.0f / 60);
        ASSERT_NE(world.FindById("a"), nullptr);
        EXPECT_EQ(world.FindById("a")->name, "Mine");

        world.LoadScene("one");  // Next
        world.Step(1.0f / 60);
        EXPECT_EQ(world.sceneName, "one");
        EXPECT_EQ(world.sceneBuildIndex, 1);
        EXPECT_EQ(world.FindById("a")->name, "In the build list");

        // A name in neither is refused as always, and the scene stays.
        Diag::SetQuiet(true);
        Diag::Take();
        world.LoadScene("nowhere");
        world.Step(1.0f / 60);
        Diag::SetQuiet(false);
        auto lines = Diag::Take();
        EXPECT_EQ(world.sceneName, "one");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("no scene \"nowhere\""), std::string::npos) << lines[0];
    }
}

// The start-up scene opened from a file of its own opens the level it is to open, from the build list.
TEST(SceneFile, AStartUpSceneOpenedFromAFileOpensItsLevel) {
    TempDir dir;
    std::string boot = dir.Write("boot.json", ReadAll(std::string(STONEWOOD_SOURCE_DATA) + "/scenes/startup.json"));
    auto r = RunStonewood({"sim", "--scene", boot, "--seconds", "3", "--data-dir", dir.path + "/u"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("scene \"000\" (build index 1)"), std::string::npos) << r.out << r.err;
}

}  // namespace scene_file_test
