#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/match/MatchSession.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "tests/support/RunProcess.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace match_session_test {

MatchSetup LevelSetup(const TempDir& dir, const std::string& user, uint64_t seed) {
    MatchSetup setup;
    setup.gameData = STONEWOOD_SOURCE_DATA;
    setup.dataDir = dir.path + "/" + user;
    setup.seed = seed;
    setup.level = "000";
    setup.dump = dir.path + "/" + user + ".json";
    return setup;
}

// Two matches of the same level and seed, each in a user folder of its own, end in the same
// state; the dump is written at the end and the preferences saved into the user folder.
TEST(MatchSession, TheSameLevelAndSeedDumpTheSame) {
    TempDir dir;
    for (const char* user : {"first", "second"}) {
        MatchSession session(LevelSetup(dir, user, 7));
        ASSERT_TRUE(session.Load());
        for (int f = 0; f < 180; ++f) session.world().Step(1.0f / 60);
        session.world().GetSystem<PrefsStore>()->SetInt("session.test", 1);
        EXPECT_TRUE(session.Finish());
        EXPECT_TRUE(std::filesystem::exists(dir.path + "/" + user + "/prefs.json")) << user;
    }
    const std::string first = dir.Read("first.json");
    EXPECT_NE(first.find("\"frame\""), std::string::npos) << first.substr(0, 200);
    EXPECT_EQ(first, dir.Read("second.json"));
}

// A dump path that cannot be written fails the load, before a frame is played; a scene that does
// not load leaves what stood at the dump path as it was.
TEST(MatchSession, ADumpThatCannotBeWrittenOrASceneThatFailsStopsBeforeTheMatch) {
    TempDir dir;
    {
        MatchSetup setup = LevelSetup(dir, "user", 1);
        setup.dump = dir.path + "/no-such-folder/dump.json";
        MatchSession session(setup);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(session.Load());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("stonewood sim: " + setup.dump + ": cannot write the dump file"), std::string::npos) << err;
        EXPECT_EQ(session.world().frameCount(), 0u);
    }
    {
        const std::string earlier = dir.Write("earlier.json", "an earlier dump\n");
        MatchSetup setup = LevelSetup(dir, "user", 1);
        setup.level = "no-such-level";
        setup.dump = earlier;
        MatchSession session(setup);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(session.Load());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(dir.Read("earlier.json"), "an earlier dump\n");
    }
}

}  // namespace match_session_test
