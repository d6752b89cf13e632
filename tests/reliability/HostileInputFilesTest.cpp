#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/editing/LiveReload.h"
#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/World.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace hostile_input_files_test {

// Files that are no files, or far too large: a device, a named pipe, a file of 65 MiB (sparse, so
// it costs no disk). Every reader of the game refuses them at once with a line naming the file,
// instead of waiting for a writer or reading until memory runs out.

namespace fs = std::filesystem;

namespace {

struct Hostile {
    std::string name, path, why;
};

// A pipe, a device and an oversized file, made in `dir`.
std::vector<Hostile> HostileFiles(const TempDir& dir) {
    const std::string fifo = dir.path + "/pipe.json";
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string huge = dir.path + "/huge.json";
    EXPECT_EQ(::truncate(dir.Write("huge.json", "{").c_str(), static_cast<off_t>(kMaxLevelFileBytes) + 1), 0);
    return {{"a named pipe", fifo, "not a regular file"},
            {"/dev/zero", "/dev/zero", "not a regular file"},
            {"/dev/urandom", "/dev/urandom", "not a regular file"},
            {"a file of 65 MiB", huge, "larger than 64 MiB"}};
}

TEST(HostileInputFiles, EveryCommandRefusesThemAndNamesTheFile) {
    TempDir dir;
    const std::string data = "--data-dir=" + dir.path + "/user";
    for (const Hostile& h : HostileFiles(dir)) {
        const std::vector<std::vector<std::string>> commands = {
            {"sim", "--level", "000", "--seconds", "1", data, "--input", h.path},
            {"sim", "--scene", h.path, "--seconds", "1", data},
            {"validate", h.path},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(h.name + ": " + args[0] + " " + args[1]);
            auto r = RunStonewood(args);
            EXPECT_EQ(r.code, 2) << r.out << r.err;
            EXPECT_NE(r.err.find(h.path + ": cannot read"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(h.why), std::string::npos) << r.err;
        }
    }
}

// A data folder of one level on disk, playing.
struct Level {
    TempDir dir;
    World world;
    std::shared_ptr<GameData> data;
    Level() {
        dir.Write("data/build.json", R"({"scenes": ["one"]})");
        dir.Write("data/scenes/one.json", R"({"objects": [ { "id": "crate", "name": "Crate" } ]})");
        dir.Write("data/templates/rock.json", R"({ "name": "Rock" })");
        data = std::make_shared<GameData>(dir.path + "/data", "data");
        SceneManager::Install(world, data);
        EXPECT_TRUE(SceneManager::LoadNow(world, *data, "one"));
        world.FindById("crate")->name = "Moved crate";  // running state that a reload would reset
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (auto& l : lines) all += l + "\n";
    return all;
}

// A reload meets the same files in the scene's or a template's place: each is an error line that
// names the file, and the running level stays.
TEST(HostileInputFiles, ALiveReloadRefusesThemAndKeepsTheRunningLevel) {
    TempDir outside;
    const std::string elsewhere = outside.Write("elsewhere.json", R"({"objects": []})");
    struct Case {
        std::string name, file;  // in the data folder
        std::string target;      // a link to this; empty: `make` puts something there
        std::string why;
    };
    std::vector<Case> cases;
    for (const char* file : {"scenes/one.json", "templates/rock.json"}) {
        cases.push_back({std::string(file) + " links out of the folder", file, elsewhere, "leaves data/"});
        cases.push_back({std::string(file) + " links to /dev/zero", file, "/dev/zero", "leaves data/"});
        cases.push_back({std::string(file) + " is a named pipe", file, "", "not a regular file"});
        cases.push_back({std::string(file) + " is 65 MiB", file, "", "larger than 64 MiB"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        LiveReload reload(level.world, level.data);
        const fs::path file = fs::path(level.dir.path) / "data" / c.file;
        fs::remove(file);
        if (!c.target.empty()) fs::create_symlink(c.target, file);
        else if (c.why == "not a regular file") ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else ASSERT_EQ(::truncate(level.dir.Write("data/" + c.file, "{").c_str(), static_cast<off_t>(kMaxLevelFileBytes) + 1), 0);
        Diag::SetQuiet(true);
        EXPECT_FALSE(reload.Reload());
        Diag::SetQuiet(false);
        Diag::Take();
        const std::string errors = Joined(reload.errors());
        EXPECT_NE(errors.find(c.file), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << errors;
        EXPECT_EQ(level.world.FindById("crate")->name, "Moved crate");
    }
}

}  // namespace

}  // namespace hostile_input_files_test
