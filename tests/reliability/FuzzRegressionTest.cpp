#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "fuzz/FuzzInputs.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace fuzz_regression_test {

// Inputs the fuzz targets once tripped over, replayed through the same steps in the ordinary
// suite (and so under the sanitizer build of CI): "level-*" files through the level loader,
// "step-*" (and "level-*") files loaded and played, "prefs-*" files through the preferences store,
// "input-*" files played as input scripts, "reload-*" files saved into a running level's data.

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> Inputs(const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(STONEWOOD_TEST_DATA "/fuzz-regressions"))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FuzzRegressions, LevelInputsCheckWithoutCrashing) {
    Diag::SetQuiet(true);
    for (auto& p : Inputs("level-")) {
        SCOPED_TRACE(p.filename().string());
        fuzzing::LevelInput(ReadAll(p), STONEWOOD_SOURCE_DATA);
    }
    Diag::SetQuiet(false);
}

// The same inputs, and those kept from the play target ("step-*"), loaded and played.
TEST(FuzzRegressions, LevelInputsPlayWithoutCrashing) {
    Diag::SetQuiet(true);
    for (const char* prefix : {"level-", "step-"})
        for (auto& p : Inputs(prefix)) {
            SCOPED_TRACE(p.filename().string());
            fuzzing::LevelStepInput(ReadAll(p), STONEWOOD_SOURCE_DATA, 60);
        }
    Diag::SetQuiet(false);
}

TEST(FuzzRegressions, PrefsInputsReadWriteAndReadBack) {
    auto inputs = Inputs("prefs-");
    ASSERT_FALSE(inputs.empty());
    TempDir dir;
    Diag::SetQuiet(true);
    for (auto& p : inputs) EXPECT_EQ(fuzzing::PrefsInput(ReadAll(p), dir.path), "") << p.filename().string();
    Diag::SetQuiet(false);
    Diag::Take();
}

TEST(FuzzRegressions, InputScriptsAndReloadsPlayWithoutCrashing) {
    TempDir dir;
    Diag::SetQuiet(true);
    for (auto& p : Inputs("input-")) {
        SCOPED_TRACE(p.filename().string());
        fuzzing::InputScriptInput(ReadAll(p), STONEWOOD_SOURCE_DATA, fs::path(dir.path) / "recorded.jsonl", 60);
    }
    const fs::path data = fs::path(dir.path) / "data";
    fs::create_directories(data);
    for (auto& p : Inputs("reload-")) {
        SCOPED_TRACE(p.filename().string());
        fuzzing::ReloadInput(ReadAll(p), data);
    }
    Diag::SetQuiet(false);
    Diag::Take();
}

// The finding behind prefs-value-not-utf8.json, spelled out: a text value that is not UTF-8 used
// to throw out of the end-of-frame save and end the game.
TEST(FuzzRegressions, TextThatIsNotUtf8IsSavedMendedAndTheRestKept) {
    TempDir dir;
    const fs::path file = fs::path(dir.path) / "prefs.json";
    {
        World w;
        auto* prefs = w.GetSystem<PrefsStore>();
        prefs->Open(file);
        prefs->SetInt("000_Played", 1);
        prefs->SetString("SceneToLoad", "Scen\xa4");
        w.Step(1.0f / 60);
        EXPECT_FALSE(prefs->dirty());
    }
    PrefsStore again;
    again.Open(file);
    EXPECT_EQ(again.GetInt("000_Played"), 1);
    EXPECT_EQ(again.GetString("SceneToLoad"), "Scen\xef\xbf\xbd");
}

}  // namespace

}  // namespace fuzz_regression_test
