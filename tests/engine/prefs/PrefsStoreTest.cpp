#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace prefs_store_test {

namespace fs = std::filesystem;

namespace {
// Scratch directory for one test, removed when the object leaves scope, also after a failed
// ASSERT. The process id and test name keep parallel runs apart.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("stonewood-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run with the same process id may have left files here, and they would upset
        // the counts below.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(PrefsStore, EveryWorldHasOneAndMissingValuesReadAsDefaults) {
    World w;
    ASSERT_NE(w.GetSystem<PrefsStore>(), nullptr);
    EXPECT_FALSE(Prefs::HasKey("SceneToLoad"));
    EXPECT_EQ(Prefs::GetInt("FirstTimeLoading"), 0);
    EXPECT_EQ(Prefs::GetString("SceneToLoad"), "");
    Prefs::SetString("SceneToLoad", "001");
    Prefs::SetInt("000_Played", 1);
    EXPECT_TRUE(Prefs::HasKey("SceneToLoad"));
    EXPECT_EQ(Prefs::GetString("SceneToLoad"), "001");
    EXPECT_EQ(Prefs::GetInt("000_Played"), 1);
    // The other kind of value under a key reads as the default.
    EXPECT_EQ(Prefs::GetInt("SceneToLoad"), 0);
    EXPECT_EQ(Prefs::GetString("000_Played", "none"), "none");
}

TEST(PrefsStore, OnlyARealChangeDirtiesTheStore) {
    PrefsStore memoryOnly;
    memoryOnly.SetInt("_MusicKey", 1);
    EXPECT_TRUE(memoryOnly.dirty());
    TempDir dir;
    PrefsStore u;
    u.Open(dir.path / "prefs.json");
    u.SetInt("_MusicKey", 1);
    ASSERT_TRUE(u.Save());
    EXPECT_FALSE(u.dirty());
    u.SetInt("_MusicKey", 1);
    EXPECT_FALSE(u.dirty());
    u.SetString("_MusicKey", "1");  // a different kind of value is a change
    EXPECT_TRUE(u.dirty());
    u.DeleteKey("nothing");
    // Saves the string change made above, so the next delete starts from a clean store and any
    // effect on the flag would show.
    u.Save();
    u.DeleteKey("nothing");
    EXPECT_FALSE(u.dirty());
}

TEST(PrefsStore, WrittenAtTheEndOfAFrameAndReadBack) {
    TempDir dir;
    fs::path file = dir.path / "sub" / "prefs.json";  // the folder is made when missing
    {
        World w;
        w.GetSystem<PrefsStore>()->Open(file);
        Prefs::SetString("SceneToLoad", "002");
        Prefs::SetInt("_VibrationKey", 0);
        EXPECT_FALSE(fs::exists(file));
        w.Step(1.0f / 60);
        EXPECT_TRUE(fs::exists(file));
    }
    // No temporary file is left beside it; only the (empty) lock file that saves take turns on.
    std::set<std::string> files;
    for (auto& e : fs::directory_iterator(file.parent_path())) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"prefs.json", "prefs.json.lock"}));
    PrefsStore again;
    again.Open(file);
    EXPECT_EQ(again.GetString("SceneToLoad"), "002");
    EXPECT_TRUE(again.HasKey("_VibrationKey"));
    EXPECT_EQ(again.GetInt("_VibrationKey", 7), 0);
    EXPECT_FALSE(again.dirty());
}

TEST(PrefsStore, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The first input is not JSON; the others parse, but have an array at the top, an array as a
    // value, or a number with a fraction.
    for (const char* bad : {"{ not json", "[1, 2]", "{\"a\": [1]}", "{\"a\": 1.5}"}) {
        TempDir dir;
        fs::path file = dir.path / "prefs.json";
        std::ofstream(file) << bad;
        // Drops messages left by earlier code or the previous round, so the single one counted
        // below comes from this Open.
        Diag::Take();
        Diag::SetQuiet(true);
        PrefsStore s;
        s.Open(file);
        Diag::SetQuiet(false);
        auto diag = Diag::Take();
        ASSERT_EQ(diag.size(), 1u) << bad;
        EXPECT_NE(diag[0].find("warning: preferences file"), std::string::npos);
        EXPECT_TRUE(s.Values().empty());
        EXPECT_FALSE(fs::exists(file));
        int aside = 0;
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test.
        for (auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
                ++aside;
                EXPECT_EQ(ReadAll(e.path()), bad);
            }
        EXPECT_EQ(aside, 1) << bad;
        // And the game goes on: the next save writes a good file.
        s.SetInt("NotFirstTime", 1);
        ASSERT_TRUE(s.Save());
        PrefsStore again;
        again.Open(file);
        EXPECT_EQ(again.GetInt("NotFirstTime"), 1);
    }
}

TEST(PrefsStore, TemporariesOfDeadWritersAreRemovedOnOpen) {
    TempDir dir;
    fs::path file = dir.path / "prefs.json";
    // The parent's id stands for a writer still at work, whose temporary must survive.
    const std::string live = "prefs.json.tmp-" + std::to_string(::getppid());  // a running process
    const std::string dead = "prefs.json.tmp-999999999";                        // above any pid
    // Only the dead writer's file may go: "x" is no process id, and the last name belongs to a
    // different preferences file.
    for (const std::string& name : {live, dead, std::string("prefs.json.tmp-x"), std::string("other.json.tmp-999999999")})
        std::ofstream(dir.path / name) << "{";
    PrefsStore s;
    s.Open(file);
    EXPECT_TRUE(fs::exists(dir.path / live));
    EXPECT_FALSE(fs::exists(dir.path / dead));
    EXPECT_TRUE(fs::exists(dir.path / "prefs.json.tmp-x"));
    EXPECT_TRUE(fs::exists(dir.path / "other.json.tmp-999999999"));
}

// Two runs sharing one data folder: each save keeps the other run's changes, whatever order the
// saves come in, and a key one run deleted stays deleted.
TEST(PrefsStore, TwoStoresOnOneFileKeepEachOthersChanges) {
    TempDir dir;
    fs::path file = dir.path / "prefs.json";
    {
        PrefsStore first;
        first.Open(file);
        first.SetInt("_MusicKey", 1);
        first.SetInt("_VibrationKey", 1);
        first.SetString("SceneToLoad", "001");
        ASSERT_TRUE(first.Save());
    }
    PrefsStore a, b;
    a.Open(file);
    b.Open(file);
    a.SetInt("_MusicKey", 0);
    b.SetInt("_VibrationKey", 0);
    b.DeleteKey("SceneToLoad");
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.Save());
    a.SetInt("000_Played", 1);
    ASSERT_TRUE(a.Save());
    PrefsStore after;
    after.Open(file);
    const std::map<std::string, PrefsStore::Value> both = {{"_MusicKey", 0}, {"_VibrationKey", 0}, {"000_Played", 1}};
    EXPECT_EQ(after.Values(), both);
    // Each store sees what the other saved once it has saved itself.
    EXPECT_EQ(a.Values(), both);
}

// The same between processes saving at once, many times over: no change is lost.
TEST(PrefsStore, TwoProcessesSavingAtOnceLoseNoChange) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    constexpr int kSaves = 100;
    std::vector<pid_t> children;
    for (const char* who : {"a", "b"}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrefsStore s;
            s.Open(file);
            for (int i = 0; i < kSaves; ++i) {
                s.SetInt(std::string(who) + std::to_string(i), i);
                if (!s.Save()) ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    PrefsStore after;
    after.Open(file);
    EXPECT_EQ(after.Values().size(), 2u * kSaves);
    for (const char* who : {"a", "b"})
        for (int i = 0; i < kSaves; ++i) EXPECT_EQ(after.GetInt(std::string(who) + std::to_string(i), -1), i) << who << i;
}

// A run that hangs while holding the lock does not stop the other's game: its save goes on, said once.
TEST(PrefsStore, ALockHeldForGoodIsNotWaitedOnForGood) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    const std::string lock = file.string() + ".lock";
    int held = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    PrefsStore s;
    s.Open(file);
    s.SetInt("_MusicKey", 0);
    Diag::SetQuiet(true);
    EXPECT_TRUE(s.Save());
    Diag::SetQuiet(false);
    auto warnings = Diag::Take();
    ::close(held);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("stays locked by another run"), std::string::npos) << warnings[0];
    PrefsStore after;
    after.Open(file);
    EXPECT_EQ(after.GetInt("_MusicKey", -1), 0);
}

}  // namespace prefs_store_test
