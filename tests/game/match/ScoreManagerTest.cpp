/*
 * Plays single matches in a small build and checks what the match object reports to the recorded
 * services, what it writes to the preference store and which scene comes next. A test builds a
 * world, loads a level and runs one frame for its start steps, then clears the call log if only
 * later calls matter, acts on the component and compares. The store and the log belong to the
 * world, so both carry over from scene to scene, while a new world begins with its own. Scene
 * loads asked for by the component happen at the end of a frame, so their effect shows only after
 * a step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "game/match/GameSceneManager.h"
#include "game/match/ScoreManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace score_manager_test {

namespace {

// The review tests run 20 of these frames, which makes two seconds of game time.
constexpr float kDt = 0.1f;

// A level with the match object and a marker that the replay hook switches on.
const char* const kLevel = R"({"objects": [
  {"id": "match", "components": [{"type": "ScoreManager", "sceneToLoad": "after",
    "onPlayedMoreThanOnce": [{"call": "#replayed.SetActive", "arg": true}]}]},
  {"id": "replayed", "active": false}
]})";

// A small build of four scenes, all with the same level; "review" sits at build index 2.
struct MatchWorld {
    // Held here because LoadNow takes the data on every Load, after Install has been given it too.
    std::shared_ptr<GameData> data;
    World world;

    // The order in build.json gives the build indices: "startup" is 0, "first" 1, "review" 2 and
    // "after" 3. No level is added for "startup"; it is there to take index 0.
    explicit MatchWorld(const std::string& level = kLevel) : data(MakeTestGameData()) {
        data->AddFile("build.json", R"({"scenes": ["startup", "first", "review", "after"]})");
        for (const char* name : {"first", "review", "after"}) data->AddFile(std::string("scenes/") + name + ".json", level);
        SceneManager::Install(world, data);
    }
    // ASSERT_TRUE returns from Load, not from the calling test. The single frame matters: the
    // played marker and the replay hook are handled in the start steps.
    void Load(const std::string& name) {
        ASSERT_TRUE(SceneManager::LoadNow(world, *data, name));
        Step(1);  // start steps
    }
    void Step(int frames) {
        for (int k = 0; k < frames; ++k) world.Step(kDt);
    }
    // Looked up anew on each call, because a scene load replaces the match object and a pointer
    // kept across it would be stale. Gives null when the scene has no such object.
    ScoreManager* Score() {
        GameObject* go = world.FindById("match");
        return go ? go->GetComponent<ScoreManager>() : nullptr;
    }
    bool Replayed() { return world.FindById("replayed")->activeSelf(); }
    RecordingServices& Services() { return *RecordingServices::Of(world); }
    CallRecorder& Calls() { return *Services().calls; }
    PrefsStore& Store() { return *world.GetSystem<PrefsStore>(); }
};

// The log is not cleared after Load here, since the calls being counted are made while the level
// starts.
TEST(ScoreManager, StartHidesTheOverlayMakesAReviewClientAndIsTheSingleton) {
    MatchWorld m;
    m.Load("first");
    EXPECT_EQ(ScoreManager::Instance.get(), m.Score());
    EXPECT_EQ(m.Calls().Count("review", "createClient"), 1u);
    EXPECT_EQ(m.Calls().Count("publisher", "hideDebugOverlay"), 1u);
    EXPECT_FALSE(m.Score()->started || m.Score()->won || m.Score()->lost);
}

TEST(ScoreManager, FirstStartStoresThePlayedMarkerAndEveryLaterStartFiresTheReplayHook) {
    MatchWorld m;
    m.Load("first");
    EXPECT_EQ(m.Store().GetInt("first_Played"), 1);
    EXPECT_FALSE(m.Replayed());

    m.Score()->RestartScene();
    // RestartScene only queues the reload; the old scene stays up until the next frame ends.
    EXPECT_TRUE(m.world.HasPendingSceneLoad());
    m.Step(1);  // the reload, at the end of the frame
    m.Step(1);  // the new scene's start steps
    EXPECT_EQ(m.world.sceneName, "first");
    EXPECT_TRUE(m.Replayed());
    // A restart is not an outcome of the match, so it stores no next scene.
    EXPECT_FALSE(m.Store().HasKey("SceneToLoad"));

    // A later launch (a fresh world) with the same stored values.
    PrefsStore::Value stored = m.Store().Values().at("first_Played");
    MatchWorld later;
    // A new world has its own store, so the marker is carried over by hand. std::get<int> throws
    // if the marker was stored as anything but an int.
    later.Store().SetInt("first_Played", std::get<int>(stored));
    later.Load("first");
    EXPECT_TRUE(later.Replayed());
    // Another scene has its own marker.
    later.Load("after");
    // The lookup now finds the object of "after", whose marker "after_Played" was missing at its
    // start, so the hook did not fire.
    EXPECT_FALSE(later.Replayed());
    EXPECT_EQ(later.Store().GetInt("after_Played"), 1);
}

TEST(ScoreManager, RestartReportsTheCurrentBuildIndexAndBypassesTheLoadingManager) {
    MatchWorld m;
    m.Load("after");
    m.Calls().Clear();
    m.Score()->RestartScene();
    ASSERT_EQ(m.Calls().Names(), std::vector<std::string>{"publisher.levelRestarted"});
    const ServiceCall* restart = m.Calls().Last("publisher", "levelRestarted");
    // "after" is the fourth entry of the build, hence index 3.
    EXPECT_EQ(restart->args["level"], 3);
    EXPECT_EQ(restart->args["attempt"], 1);
}

// StartGame does not look at `started` before it reports: two calls give the three reports twice,
// six in all, and fire onStart twice.
TEST(ScoreManager, StartGameReportsInOrderAndRepeatsOnEveryCall) {
    MatchWorld m;
    m.Load("review");
    int starts = 0;
    m.Score()->onStart.AddListener([&] { ++starts; });
    m.Calls().Clear();
    m.Score()->StartGame();
    m.Score()->StartGame();
    const std::vector<std::string> once = {"analytics.progression", "publisher.gameStarted", "publisher.levelStarted"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(m.Calls().Names(), twice);
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(m.Score()->started);
    const ServiceCall* progression = m.Calls().Last("analytics", "progression");
    EXPECT_EQ(progression->args["status"], "start");
    EXPECT_EQ(progression->args["name"], "review");
    const ServiceCall* level = m.Calls().Last("publisher", "levelStarted");
    EXPECT_EQ(level->args["level"], 2);
    EXPECT_EQ(level->args["attempt"], 1);
}

TEST(ScoreManager, WinAndLossReportStoreTheNextSceneAndFireTheirHooks) {
    // A win stores the component's own sceneToLoad, "after"; a loss stores the name of the running
    // scene, "first", so that the same level comes up again.
    struct Case {
        bool win;
        const char* status;
        const char* publisherCall;
        const char* sceneToLoad;  // stored afterwards
    };
    for (const Case c : {Case{true, "complete", "publisher.levelCompleted", "after"},
                         Case{false, "fail", "publisher.levelFailed", "first"}}) {
        MatchWorld m;
        m.Load("first");
        int wins = 0, losses = 0;
        m.Score()->onWin.AddListener([&] {
            ++wins;
            // The next scene is stored before the hook runs.
            EXPECT_EQ(m.Store().GetString("SceneToLoad"), c.sceneToLoad);
        });
        m.Score()->onLost.AddListener([&] { ++losses; });
        m.Calls().Clear();
        if (c.win) m.Score()->Win();
        else m.Score()->Lose();
        EXPECT_EQ(m.Calls().Names(), (std::vector<std::string>{"analytics.progression", c.publisherCall}));
        EXPECT_EQ(m.Calls().Last("analytics", "progression")->args["status"], c.status);
        EXPECT_EQ(m.Calls().Last("analytics", "progression")->args["name"], "first");
        // The last call is the publisher's, as the comparison of names above has shown; "first"
        // has build index 1.
        EXPECT_EQ(m.Calls().calls().back().args["level"], 1);
        EXPECT_EQ(m.Store().GetString("SceneToLoad"), c.sceneToLoad);
        EXPECT_EQ(m.Score()->won, c.win);
        EXPECT_EQ(m.Score()->lost, !c.win);
        EXPECT_EQ(wins, c.win ? 1 : 0);
        EXPECT_EQ(losses, c.win ? 0 : 1);
    }
}

// What counts is the position in build.json, not the scene's name: all three scenes hold the same
// level, and only "review" is third in the list, at index 2.
TEST(ScoreManager, TheReviewPromptFollowsAWinOnlyAtBuildIndexTwo) {
    for (const char* scene : {"first", "review", "after"}) {
        MatchWorld m;
        m.Load(scene);
        m.Score()->Win();
        // The review flow is a routine that runs over several frames. The same wait in the other
        // two scenes shows that no late request follows there.
        m.Step(20);
        const bool expected = std::string(scene) == "review";
        EXPECT_EQ(m.Calls().Count("review", "requestReviewFlow"), expected ? 1u : 0u) << scene;
        EXPECT_EQ(m.Calls().Count("review", "launchReviewFlow"), expected ? 1u : 0u) << scene;
        EXPECT_EQ(m.Services().review->launches(), expected ? 1 : 0) << scene;
        EXPECT_TRUE(m.world.log.Lines().empty()) << scene;
    }
}

// The first block fails the request, so the launch is not reached. The second lets the request
// pass and fails the launch: the call is recorded once, yet launches() stays 0. Either way one
// error line is logged and the routine stops.
TEST(ScoreManager, FailedReviewStepsLogTheirErrorAndEndTheRoutine) {
    {
        MatchWorld m;
        m.Load("review");
        m.Services().review->requestError = ReviewErrorCode::StoreUnavailable;
        m.Score()->Win();
        m.Step(20);
        EXPECT_EQ(m.Calls().Count("review", "launchReviewFlow"), 0u);
        ASSERT_EQ(m.world.log.Lines().size(), 1u);
        EXPECT_TRUE(m.world.log.Lines()[0].error);
        EXPECT_EQ(m.world.log.Lines()[0].text, "RequestFlowError: StoreUnavailable");
    }
    {
        MatchWorld m;
        m.Load("review");
        m.Services().review->launchError = ReviewErrorCode::InvalidRequest;
        m.Score()->Win();
        m.Step(20);
        EXPECT_EQ(m.Calls().Count("review", "launchReviewFlow"), 1u);
        EXPECT_EQ(m.Services().review->launches(), 0);
        ASSERT_EQ(m.world.log.Lines().size(), 1u);
        EXPECT_TRUE(m.world.log.Lines()[0].error);
        EXPECT_EQ(m.world.log.Lines()[0].text, "LaunchFlowError: InvalidRequest");
    }
}

TEST(ScoreManager, LoadNewSceneGoesThroughTheLoadingManagerAndReportsNothing) {
    // Without a scene-loading manager (a level opened directly) the next scene loads plainly.
    {
        MatchWorld m;
        m.Load("first");
        m.Calls().Clear();
        m.Score()->LoadNewScene();
        EXPECT_TRUE(m.Calls().calls().empty());
        // Without a manager the load is queued in the world directly, so a single frame is enough
        // to reach "after".
        m.Step(1);
        EXPECT_EQ(m.world.sceneName, "after");
        EXPECT_EQ(m.world.sceneBuildIndex, 3);
    }
    {
        MatchWorld m(R"({"objects": [
          {"id": "match", "components": [{"type": "ScoreManager", "sceneToLoad": "after"}]},
          {"id": "loader", "components": [{"type": "_SceneManager", "loadingSpeed": 50}]}
        ]})");
        m.Load("first");
        m.Calls().Clear();
        m.Score()->LoadNewScene();
        EXPECT_TRUE(m.Calls().calls().empty());
        auto* loader = m.world.FindById("loader")->GetComponent<GameSceneManager>();
        ASSERT_NE(loader, nullptr);
        // The manager's pending scene is read through the field table by its name. access gives an
        // untyped pointer, so the cast must match the field's real type, std::string.
        const FieldInfo* pending = loader->type()->FindField("m_sceneToLoad");
        ASSERT_NE(pending, nullptr);
        EXPECT_EQ(*static_cast<std::string*>(pending->access(static_cast<void*>(loader))), "after");
        // The manager holds the request back until its loading time is over, so the world has no
        // load queued yet. A plain load would show up here at once, as it does after RestartScene.
        EXPECT_FALSE(m.world.HasPendingSceneLoad());
    }
}

}  // namespace

}  // namespace score_manager_test
