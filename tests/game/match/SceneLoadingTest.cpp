#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "game/characters/CustomSlider.h"
#include "game/match/GameSceneManager.h"
#include "game/match/LoadingScreenRandomizer.h"
#include "game/match/ScoreManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace scene_loading_test {

namespace {

// A tenth of a second per frame: at speed 50 the bar gains exactly 5 units a frame.
constexpr float kDt = 0.1f;

// The start-up scene: the manager with its loading screen below it; the bar is 100 long, the
// default picture shows and three alternatives wait switched off.
const char* const kStartup = R"({"objects": [
  {"id": "manager", "name": "Manager",
   "components": [{"type": "_SceneManager", "loadingScreen": "#screen", "loadingBar": "#bar:CustomSlider",
                   "loadingSpeed": SPEED}],
   "children": [
     {"id": "screen", "name": "LoadingScreen", "active": false,
      "components": [{"type": "LoadingScreenRandomizer", "loadingScreen": ["#pic0", "#pic1", "#pic2"],
                      "defaultLoadingScreen": "#default"}],
      "children": [
        {"id": "bar", "components": [{"type": "Image"}, {"type": "CustomSlider", "maxValue": 100, "value": START}]},
        {"id": "default"},
        {"id": "pic0", "active": false}, {"id": "pic1", "active": false}, {"id": "pic2", "active": false}
      ]}
   ]}
]})";

std::string Replace(std::string s, const std::string& what, const std::string& with) {
    s.replace(s.find(what), what.size(), with);
    return s;
}

// The game as launched: a build of the start-up scene and three levels, each level a marker
// object named after it.
struct Game {
    std::shared_ptr<GameData> data;
    World world;
    Ref<GameObject> screen, defaultPicture, pics[3];
    Ref<CustomSlider> bar;

    explicit Game(const std::string& speed = "50", const std::string& start = "0", uint64_t seed = 7)
        : data(MakeTestGameData()) {
        world.random.Seed(seed);
        data->AddFile("build.json", R"({"scenes": ["startup", "000", "001", "002"]})");
        data->AddFile("scenes/startup.json", Replace(Replace(kStartup, "SPEED", speed), "START", start));
        for (const char* name : {"000", "001", "002"})
            data->AddFile(std::string("scenes/") + name + ".json",
                          std::string(R"({"objects": [{"id": "level", "name": "Level)") + name + R"("}]})");
        SceneManager::Install(world, data);
    }
    // Opens the start-up scene; its manager starts in the next frame.
    void Open() {
        ASSERT_TRUE(SceneManager::LoadNow(world, *data, "startup"));
        screen = world.FindById("screen");
        defaultPicture = world.FindById("default");
        for (int i = 0; i < 3; ++i) pics[i] = world.FindById("pic" + std::to_string(i));
        bar = world.FindById("bar")->GetComponent<CustomSlider>();
    }
    void Step(int frames = 1) {
        for (int k = 0; k < frames; ++k) world.Step(kDt);
    }
    PrefsStore& Prefs() { return *world.GetSystem<PrefsStore>(); }
    GameSceneManager* Manager() { return GameSceneManager::Instance.get(); }
    int PicturesShown() {
        int n = 0;
        for (auto& p : pics) n += p->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST(SceneLoading, FreshInstallLoadsTheFirstLevelBehindTheDefaultPicture) {
    Game g;
    g.Open();
    ASSERT_FALSE(g.Prefs().HasKey("SceneToLoad"));
    g.Step();  // the manager starts and asks for the saved level
    ASSERT_NE(g.Manager(), nullptr);
    EXPECT_TRUE(g.Manager()->loading());
    EXPECT_EQ(g.Manager()->sceneToLoad(), "000");
    EXPECT_TRUE(g.screen->activeSelf());
    EXPECT_TRUE(g.defaultPicture->activeSelf());
    EXPECT_EQ(g.PicturesShown(), 0);
    EXPECT_TRUE(g.Prefs().HasKey("FirstTimeLoading"));
    EXPECT_EQ(g.Prefs().GetInt("FirstTimeLoading"), 1);

    g.Step(19);
    EXPECT_EQ(g.world.sceneName, "000");
    // The manager and its loading screen came along.
    EXPECT_TRUE(g.screen);
    EXPECT_TRUE(g.world.FindById("manager")->dontDestroyOnLoad);
    EXPECT_NE(g.world.FindByName("Level000"), nullptr);
}

TEST(SceneLoading, LaunchOpensTheSavedLevel) {
    // Written by the match outcome: the successor after a win, the same level after a loss.
    for (const char* saved : {"001", "002"}) {
        Game g;
        g.Open();
        g.Prefs().SetString("SceneToLoad", saved);
        g.Step(20);
        EXPECT_EQ(g.world.sceneName, saved);
    }
}

TEST(SceneLoading, TheBarMeasuresTimeThenTheScreenStaysOneSecond) {
    Game g;
    g.Open();
    g.Step();  // LoadScene("000"); the bar has its first 5 units
    EXPECT_FLOAT_EQ(g.bar->value, 5);
    g.Step(18);  // 1.9 seconds of bar
    EXPECT_EQ(g.world.sceneName, "startup");
    EXPECT_FLOAT_EQ(g.bar->value, 95);
    g.Step();  // 2 seconds: full, the level loads at the end of this frame
    EXPECT_EQ(g.world.sceneName, "000");
    EXPECT_FALSE(g.Manager()->loading());
    EXPECT_FLOAT_EQ(g.bar->value, 100);

    g.Step(9);
    EXPECT_TRUE(g.screen->activeSelf());
    EXPECT_FLOAT_EQ(g.bar->value, 100);
    g.Step();  // one second after the load
    EXPECT_FALSE(g.screen->activeSelf());
    EXPECT_FLOAT_EQ(g.bar->value, 0);
    EXPECT_EQ(g.world.sceneName, "000");
}

TEST(SceneLoading, ASecondRequestBeforeTheBarIsFullReplacesTheFirst) {
    Game g;
    g.Open();
    g.Step(10);  // halfway to "000"
    EXPECT_FLOAT_EQ(g.bar->value, 50);
    g.Manager()->LoadScene("002");
    // The bar goes on from where it was: 10 more frames.
    for (int k = 0; k < 9; ++k) {
        g.Step();
        ASSERT_EQ(g.world.sceneName, "startup") << "frame " << k;
    }
    g.Step();
    EXPECT_EQ(g.world.sceneName, "002");
    g.Step(30);
    EXPECT_EQ(g.world.sceneName, "002");
    EXPECT_FALSE(g.Manager()->loading());
}

TEST(SceneLoading, BarStartAndSpeedDecideWhenTheLoadHappens) {
    struct Case {
        const char* speed;
        const char* start;
        int framesToLoad;  // -1: never within the run
    };
    for (const Case c : {Case{"50", "100", 1}, Case{"50", "60", 8}, Case{"1000", "0", 1}, Case{"0", "0", -1},
                         Case{"-5", "50", -1}}) {
        Game g(c.speed, c.start);
        g.Open();
        int loadedAt = -1;
        for (int frame = 1; frame <= 60 && loadedAt < 0; ++frame) {
            g.Step();
            if (g.world.sceneName == "000") loadedAt = frame;
        }
        EXPECT_EQ(loadedAt, c.framesToLoad) << "speed " << c.speed << ", start " << c.start;
    }
}

TEST(SceneLoading, LaterLoadingsShowOneRandomPictureInsteadOfTheDefault) {
    Game g;
    g.Open();
    g.Step(30);  // first loading: "000" is up and the screen is gone
    ASSERT_EQ(g.world.sceneName, "000");
    ASSERT_FALSE(g.screen->activeSelf());
    EXPECT_EQ(g.PicturesShown(), 0);

    // The level's "next" button goes through the manager.
    g.world.FindByName("Level000")->AddComponent<ScoreManager>()->sceneToLoad = "001";
    ScoreManager::Instance->LoadNewScene();
    EXPECT_TRUE(g.screen->activeSelf());
    EXPECT_FALSE(g.defaultPicture->activeSelf());
    EXPECT_EQ(g.PicturesShown(), 1);
    g.Step(30);
    EXPECT_EQ(g.world.sceneName, "001");

    // Every entry can come up, the last one included, over enough launches.
    bool seen[3] = {false, false, false};
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Game h("50", "0", seed);
        h.Open();
        h.Prefs().SetInt("FirstTimeLoading", 1);  // not the first loading on this device
        h.Step();
        ASSERT_EQ(h.PicturesShown(), 1);
        EXPECT_FALSE(h.defaultPicture->activeSelf());
        for (int i = 0; i < 3; ++i) seen[i] = seen[i] || h.pics[i]->activeSelf();
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(SceneLoading, WithoutAlternativesTheDefaultPictureStays) {
    auto data = MakeTestGameData();
    SceneFixture f(R"({"objects": [
      {"id": "screen", "active": false,
       "components": [{"type": "LoadingScreenRandomizer", "defaultLoadingScreen": "#default"}],
       "children": [{"id": "default"}]}]})");
    f.world.GetSystem<PrefsStore>()->SetInt("FirstTimeLoading", 1);
    f.Obj("screen")->SetActive(true);
    EXPECT_TRUE(f.Obj("default")->activeSelf());
}

// A saved scene the build cannot open, or the start-up scene itself (which would open the saved
// scene again, and again), opens the first level instead, with one warning.
TEST(SceneLoading, ASavedSceneOutsideTheLevelsOpensTheFirstLevel) {
    for (const char* saved : {"startup", "nope"}) {
        SCOPED_TRACE(saved);
        Game g;
        g.Prefs().SetString("SceneToLoad", saved);
        g.Open();
        Diag::SetQuiet(true);
        g.Step(40);
        Diag::SetQuiet(false);
        auto lines = Diag::Take();
        EXPECT_EQ(g.world.sceneName, "000");
        EXPECT_EQ(g.world.FindObjectsOfType<GameSceneManager>(true).size(), 1u);
        size_t warnings = 0;
        for (auto& l : lines) warnings += l.find("loading \"000\" instead") != std::string::npos;
        EXPECT_EQ(warnings, 1u);
    }
}

// Should the start-up scene be loaded again after all, its second manager goes with its objects:
// one manager, one loading screen.
TEST(SceneLoading, TheStartUpSceneLoadedAgainKeepsOneManager) {
    Game g;
    g.Open();
    g.Step(40);
    ASSERT_EQ(g.world.sceneName, "000");
    GameSceneManager* first = g.Manager();
    Diag::SetQuiet(true);
    ASSERT_TRUE(SceneManager::LoadNow(g.world, *g.data, "startup"));
    g.Step(40);
    Diag::SetQuiet(false);
    Diag::Take();
    EXPECT_EQ(g.Manager(), first);
    EXPECT_EQ(g.world.FindObjectsOfType<GameSceneManager>(true).size(), 1u);
    EXPECT_EQ(g.world.FindObjectsOfType<LoadingScreenRandomizer>(true).size(), 1u);
}

}  // namespace

}  // namespace scene_loading_test
