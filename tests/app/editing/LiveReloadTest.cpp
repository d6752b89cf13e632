/*
 * Checks reloading a level from disk while its world is running. A small data folder with one
 * scene and one template is written and loaded; the tests then overwrite its files and call Reload
 * or FilesChanged. A good reload rebuilds the level from the files, while a refused one leaves the
 * running world untouched and keeps its errors until a reload succeeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/editing/LiveReload.h"
#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/World.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace live_reload_test {

namespace {

// The tests swap the text "[1, 1, 1]" for another size by searching for it, so it has to stay in
// exactly this spelling, nine characters long.
const char* kScene = R"({"objects": [
  { "id": "crate", "name": "Crate", "components": [ { "type": "BoxCollider", "size": [1, 1, 1] } ] },
  { "template": "templates/rock", "id": "rock" } ]})";
const char* kRock = R"({ "name": "Rock" })";

// A data folder of one level on disk, loaded into a world.
struct Level {
    // Declared first and so destroyed last: the folder outlives the world and the data that were
    // loaded from it.
    TempDir dir;
    World world;
    std::shared_ptr<GameData> data;
    Level() {
        dir.Write("build.json", R"({"scenes": ["one"]})");
        dir.Write("scenes/one.json", kScene);
        dir.Write("templates/rock.json", kRock);
        data = std::make_shared<GameData>(dir.path, "data");
        SceneManager::Install(world, data);
        EXPECT_TRUE(SceneManager::LoadNow(world, *data, "one"));
    }
    // Gives -1 when the crate or its collider is gone, which matches no size the tests expect.
    float CrateSize() {
        GameObject* crate = world.FindById("crate");
        auto* box = crate ? crate->GetComponent<BoxCollider>() : nullptr;
        return box ? box->size().x : -1;
    }
    std::string RockName() {
        GameObject* rock = world.FindById("rock");
        return rock ? rock->name : "";
    }
};

}  // namespace

// The scene and the template change together, and one reload has to pick up both.
TEST(LiveReload, ASavedSceneAndTemplateShowAfterAReload) {
    Level level;
    LiveReload reload(level.world, level.data);
    ASSERT_EQ(level.CrateSize(), 1.0f);
    level.dir.Write("scenes/one.json", std::string(kScene).replace(std::string(kScene).find("[1, 1, 1]"), 9, "[3, 1, 1]"));
    level.dir.Write("templates/rock.json", R"({ "name": "Boulder" })");
    EXPECT_TRUE(reload.Reload()) << (reload.errors().empty() ? "" : reload.errors().front());
    EXPECT_TRUE(reload.errors().empty());
    EXPECT_EQ(level.CrateSize(), 3.0f);
    // The rock's name comes only from its template, so this shows that the template was read again
    // and not kept from the first load.
    EXPECT_EQ(level.RockName(), "Boulder");
    EXPECT_EQ(level.world.sceneName, "one");
}

// The renamed crate serves as a marker: its name survives as long as the world is not rebuilt.
TEST(LiveReload, ABrokenFileKeepsTheRunningLevelAndNamesFileObjectAndField) {
    Level level;
    LiveReload reload(level.world, level.data);
    level.world.FindById("crate")->name = "Moved crate";  // running state that a reload would reset
    level.dir.Write("scenes/one.json", std::string(kScene).replace(std::string(kScene).find("[1, 1, 1]"), 9, "\"big\""));
    Diag::SetQuiet(true);
    EXPECT_FALSE(reload.Reload());
    Diag::SetQuiet(false);
    // Takes out the lines gathered during the refused reload, so that they do not stay behind for
    // a later check.
    Diag::Take();
    ASSERT_EQ(reload.errors().size(), 1u);
    const std::string& e = reload.errors().front();
    EXPECT_NE(e.find("one.json"), std::string::npos) << e;
    // The error uses the name written in the file, not "Moved crate" from the running world.
    EXPECT_NE(e.find("\"Crate\""), std::string::npos) << e;
    EXPECT_NE(e.find("BoxCollider > size"), std::string::npos) << e;
    EXPECT_EQ(level.world.FindById("crate")->name, "Moved crate");

    // A broken template is refused the same way; the errors last until a good reload.
    level.dir.Write("scenes/one.json", kScene);
    // The scene was made good again just before, so the template is the only fault left.
    level.dir.Write("templates/rock.json", R"({ "name": "Rock", "components": [ { "type": "NoSuchThing" } ] })");
    EXPECT_FALSE(reload.Reload());
    bool named = false;
    std::string all;
    for (const std::string& line : reload.errors()) {
        // One line must name both the file and the unknown type; two lines with one each would not
        // do.
        named = named || (line.find("templates/rock.json") != std::string::npos && line.find("NoSuchThing") != std::string::npos);
        all += line + "\n";
    }
    EXPECT_TRUE(named) << all;
    EXPECT_EQ(level.world.FindById("crate")->name, "Moved crate");

    level.dir.Write("templates/rock.json", kRock);
    EXPECT_TRUE(reload.Reload());
    EXPECT_TRUE(reload.errors().empty());
    // A good reload starts from the files, so the name given while running is lost.
    EXPECT_EQ(level.world.FindById("crate")->name, "Crate");
}

// A designer watching the terminal sees every reload: one line for a good one, one for a
// refused one with the count and the first error.
TEST(LiveReload, EachReloadSaysOneLineOnStderr) {
    Level level;
    LiveReload reload(level.world, level.data);
    struct Case {
        const char* scene;
        bool ok;
        std::vector<std::string> fragments;
    };
    // Kept in a variable of its own because the case below stores only a pointer to its text.
    const std::string bad = std::string(kScene).replace(std::string(kScene).find("[1, 1, 1]"), 9, "\"big\"");
    // The third case expects reload 2, not 3: a refused reload does not raise the count.
    const Case cases[] = {
        {kScene, true, {"reload: one reloaded from ", "scenes/one.json (reload 1)"}},
        {bad.c_str(), false, {"reload: not reloaded, the running level stays: 1 error; the first: ", "BoxCollider > size"}},
        {kScene, true, {"(reload 2)"}},
    };
    for (const Case& c : cases) {
        level.dir.Write("scenes/one.json", c.scene);
        Diag::SetQuiet(true);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(reload.Reload(), c.ok);
        std::string err = ::testing::internal::GetCapturedStderr();
        Diag::SetQuiet(false);
        Diag::Take();
        // Counts newlines, so the message has to end in one and hold no other, even when it quotes
        // an error.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        for (auto& f : c.fragments) EXPECT_NE(err.find(f), std::string::npos) << err;
    }
}

// No reload happens here: asking is enough to mark a change as seen.
TEST(LiveReload, TheWatcherSeesASavedFileOnce) {
    Level level;
    LiveReload reload(level.world, level.data);
    // The files as they stood when the LiveReload was made are the starting point, so nothing has
    // changed yet.
    EXPECT_FALSE(reload.FilesChanged());
    level.dir.Write("templates/rock.json", R"({ "name": "Pebble" })");
    EXPECT_TRUE(reload.FilesChanged());
    EXPECT_FALSE(reload.FilesChanged());
    // A new file counts as a change even though the level does not use it.
    level.dir.Write("templates/new.json", R"({ "name": "New" })");
    EXPECT_TRUE(reload.FilesChanged());
}

}  // namespace live_reload_test
