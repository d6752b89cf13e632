#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace prefs_crash_test {

// Players quit by killing the app. A process saving the store over and over is killed with
// SIGKILL at random moments; whatever moment it was, the file must read back whole, every key
// holding a value that was written, and all of them from one and the same save.

namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 40;

std::string Key(int k) { return "key" + std::to_string(k); }
// Values of different lengths from round to round, so a file cut short or mixed from two saves
// cannot pass for a whole one.
std::string Value(int round, int k) { return "round " + std::to_string(round) + std::string(static_cast<size_t>((round + k) % 97), '.'); }

void WriteRound(PrefsStore& s, int round) {
    s.SetInt("round", round);
    for (int k = 0; k < kKeys; ++k) s.SetString(Key(k), Value(round, k));
}

// Saves round after round until killed; says so on `ready` once the first save is done, so
// that every kill lands among saves.
[[noreturn]] void SaveForever(const fs::path& file, int firstRound, int ready) {
    Diag::SetQuiet(true);
    PrefsStore s;
    s.Open(file);
    for (int round = firstRound;; ++round) {
        WriteRound(s, round);
        s.Save();
        if (round == firstRound) {
            char c = 1;
            (void)!::write(ready, &c, 1);
        }
    }
}

TEST(PrefsCrash, KilledWhileSavingTheFileAlwaysLoadsWhole) {
    TempDir dir;
    const fs::path file = fs::path(dir.path) / "prefs.json";
    {
        PrefsStore first;
        first.Open(file);
        WriteRound(first, 0);
        ASSERT_TRUE(first.Save());
    }
    std::mt19937 random(14);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int lastRound = 0;
    for (int kill = 0; kill < 200; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(file, lastRound + 1, ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";

        Diag::Take();
        PrefsStore s;
        s.Open(file);
        auto diag = Diag::Take();
        ASSERT_TRUE(diag.empty()) << "kill " << kill << ": " << diag.front();
        ASSERT_TRUE(fs::exists(file)) << "kill " << kill;
        ASSERT_TRUE(s.HasKey("round")) << "kill " << kill;
        int round = s.GetInt("round", -1);
        ASSERT_GT(round, lastRound) << "kill " << kill << ": the save made before the kill is lost";
        ASSERT_EQ(s.Values().size(), static_cast<size_t>(kKeys + 1)) << "kill " << kill;
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(s.GetString(Key(k)), Value(round, k)) << "kill " << kill << ", " << Key(k);
        lastRound = round;
        // A save cut short leaves its temporary file; opening the store clears those of dead writers.
        for (auto& e : fs::directory_iterator(dir.path))
            ASSERT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                << "kill " << kill << ": " << e.path().filename() << " left behind";
    }
}

}  // namespace

}  // namespace prefs_crash_test
