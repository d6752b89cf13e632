#include <gtest/gtest.h>

#include <memory>

#include "app/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/World.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace scene_file_test {

// A level opened from a file replays from that file; it has no next level.
TEST(SceneFile, ReplayReadsTheSameFileAndNextSaysThereIsNone) {
    TempDir dir;
    dir.Write("data/build.json", R"({"scenes": ["one"]})");
    dir.Write("data/scenes/one.json", R"({"objects": [ { "id": "a", "name": "In the build list" } ]})");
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

    Diag::SetQuiet(true);
    Diag::Take();
    world.LoadScene("one");  // Next
    world.Step(1.0f / 60);
    Diag::SetQuiet(false);
    auto lines = Diag::Take();
    EXPECT_EQ(world.FindById("a")->name, "Mine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no scene comes after it"), std::string::npos) << lines[0];
}

}  // namespace scene_file_test
