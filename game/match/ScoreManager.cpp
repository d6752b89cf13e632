/*
 * Records the course of a match and passes it on. StartGame, Win and Lose each set their flag,
 * report to the analytics and publisher services where these exist, and fire a hook. Win and Lose
 * also save which level the next launch opens, under the key GameSceneManager reads. A win on one
 * particular level additionally starts a routine that asks for a store review, using the client
 * obtained in Start.
 */
#include "game/match/ScoreManager.h"

#include "engine/core/Format.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "engine/services/Analytics.h"
#include "engine/services/PublisherLayer.h"
#include "engine/services/StoreReview.h"
#include "game/match/GameSceneManager.h"

STONEWOOD_COMPONENT(ScoreManager, "ScoreManager");

Ref<ScoreManager> ScoreManager::Instance;

namespace {

// The publisher layer counts attempts per level; the game always reports the first.
constexpr int kAttempt = 1;
// The level after which the store's review prompt is shown.
constexpr int kReviewBuildIndex = 2;
// GameSceneManager::Start reads the same key, so the two strings must stay equal.
const char* const kSceneToLoadKey = "SceneToLoad";
// Follows the scene name, so scene "000" gives the key "000_Played".
const char* const kPlayedSuffix = "_Played";

void ReportProgression(ProgressionStatus status, const std::string& scene) {
    if (Analytics* analytics = Analytics::Current()) analytics->ProgressionEvent(status, scene);
}

}  // namespace

void ScoreManager::Describe(TypeBuilder<ScoreManager>& t) {
    t.Field("sceneToLoad", &ScoreManager::sceneToLoad)
        .Doc("Name of the level that follows this one, stored as the next level when the player wins");
    t.State("started", &ScoreManager::started).Doc("The match has started");
    t.State("won", &ScoreManager::won).Doc("The match is won");
    t.State("lost", &ScoreManager::lost).Doc("The match is lost");
    t.Field("onStart", &ScoreManager::onStart).Doc("Calls made when the match starts");
    t.Field("onWin", &ScoreManager::onWin).Doc("Calls made when the player wins");
    t.Field("onLost", &ScoreManager::onLost).Doc("Calls made when the player loses");
    t.Field("onPlayedMoreThanOnce", &ScoreManager::onPlayedMoreThanOnce)
        .Doc("Calls made at start when this level has been played before");
    t.Method("StartGame", &ScoreManager::StartGame).Fires("onStart");
    t.Method("Win", &ScoreManager::Win).Fires("onWin");
    t.Method("Lose", &ScoreManager::Lose).Fires("onLost");
    t.Method("RestartScene", &ScoreManager::RestartScene);
    t.Method("LoadNewScene", &ScoreManager::LoadNewScene);
    t.Routine("ShowAppReview", &ScoreManager::ShowAppReview);
}

void ScoreManager::OnEnable() { Instance = this; }

void ScoreManager::Start() {
    // Obtained ahead of a win; if it stays empty, ShowAppReview ends at once.
    if (StoreReview* review = StoreReview::Current()) _reviewClient = review->CreateClient();
    if (PublisherLayer* publisher = PublisherLayer::Current()) publisher->HideDebugOverlay();
    const std::string playedKey = world().sceneName + kPlayedSuffix;
    // The key is missing only until the level's first start writes it below, so the hook fires on
    // later starts, including those after RestartScene.
    if (Prefs::HasKey(playedKey)) {
        onPlayedMoreThanOnce.Invoke();
        return;
    }
    Prefs::SetInt(playedKey, 1);
}

void ScoreManager::StartGame() {
    // No guard: every call reports again.
    ReportProgression(ProgressionStatus::Start, world().sceneName);
    if (PublisherLayer* publisher = PublisherLayer::Current()) {
        publisher->GameStarted();
        publisher->LevelStarted(world().sceneBuildIndex, kAttempt);
    }
    // Set before the hook fires, so calls bound to it see a started match.
    started = true;
    onStart.Invoke();
}

void ScoreManager::Win() {
    // GameProgress tests this flag and stops calling once it is set. There is no guard here, so
    // another direct call would report and fire again.
    won = true;
    ReportProgression(ProgressionStatus::Complete, world().sceneName);
    if (PublisherLayer* publisher = PublisherLayer::Current())
        publisher->LevelCompleted(world().sceneBuildIndex, kAttempt);
    // The name must match the routine registered in Describe. Saving and onWin below do not wait
    // for the review to finish.
    if (world().sceneBuildIndex == kReviewBuildIndex) StartRoutine("ShowAppReview");
    // Saved before onWin, so calls bound to the hook find the next level already stored.
    Prefs::SetString(kSceneToLoadKey, sceneToLoad);
    onWin.Invoke();
}

void ScoreManager::Lose() {
    lost = true;
    ReportProgression(ProgressionStatus::Fail, world().sceneName);
    if (PublisherLayer* publisher = PublisherLayer::Current())
        publisher->LevelFailed(world().sceneBuildIndex, kAttempt);
    // The next launch replays the lost level.
    Prefs::SetString(kSceneToLoadKey, world().sceneName);
    onLost.Invoke();
}

void ScoreManager::RestartScene() {
    if (PublisherLayer* publisher = PublisherLayer::Current())
        publisher->LevelRestarted(world().sceneBuildIndex, kAttempt);
    // Straight reload, without the loading screen; it happens at the end of this frame.
    world().LoadScene(world().sceneName);
}

// Goes by the field, not by the saved key, so it leads to the following level even when Lose has
// stored the current one.
void ScoreManager::LoadNewScene() {
    // A level opened directly (during development) has no scene-loading manager: load it plainly.
    if (GameSceneManager::Instance) GameSceneManager::Instance->LoadScene(sceneToLoad);
    else world().LoadScene(sceneToLoad);
}

Routine ScoreManager::ShowAppReview() {
    // The local copy keeps the client alive through both waits, independent of the member.
    std::shared_ptr<ReviewClient> client = _reviewClient;
    if (!client) co_return;
    std::shared_ptr<ReviewRequestOperation> request = client->RequestReviewFlow();
    if (!request) co_return;
    // The error code and the result are read only after this wait. The conversion gives co_await
    // the base type, while `request` keeps the type that offers GetResult.
    co_await std::shared_ptr<AsyncOperation>(request);
    if (request->errorCode() != 0) {
        world().log.Error(FormatPattern("RequestFlowError: {0}", ReviewErrorName(request->errorCode())));
        co_return;
    }
    // The launch needs the result of the first step, so a failed request has already ended the
    // routine. Nothing is retried.
    std::shared_ptr<AsyncOperation> launch = client->LaunchReviewFlow(request->GetResult());
    if (!launch) co_return;
    co_await launch;
    if (launch->errorCode() != 0)
        world().log.Error(FormatPattern("LaunchFlowError: {0}", ReviewErrorName(launch->errorCode())));
}
