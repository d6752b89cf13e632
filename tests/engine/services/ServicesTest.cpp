/*
 * Checks the services a World offers to game code: the recording set it starts with, the default
 * set that writes JSON lines into a folder, the stored device id, the review flow, and the masking
 * of secrets. A test makes a World first and then reaches the services through their Current()
 * calls. What they did is read back from the recorded calls, from events.jsonl or from Diag, whose
 * Take hands over the lines gathered so far and empties the list. Tests that touch the disk work
 * in a folder of their own from TempDir and remove it at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"
#include "engine/services/AttributionSdk.h"
#include "engine/services/BuildSettings.h"
#include "engine/services/Services.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace services_test {

namespace {

// Call it only while a test runs: outside one, current_test_info() gives null. The test's name and
// the process id keep apart tests that run at the same time in separate processes.
std::filesystem::path TempDir(const std::string& tag) {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() /
               ("stonewood-" + tag + "-" + info->name() + "-" + std::to_string(::getpid()));
    // Process ids come round again, so a folder left by an earlier run may have this name; it is
    // emptied out first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A file that is missing gives an empty list, so callers check the count before they look at the
// lines.
std::vector<Json> ReadLines(const std::filesystem::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(Json::parse(line));
    return out;
}

// A missing file and an empty one both give an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Services, EveryNewWorldHasRecordingServices) {
    World world;
    // Nothing was installed: the recording set comes with the World itself.
    auto* rec = RecordingServices::Of(world);
    ASSERT_TRUE(rec);
    ASSERT_TRUE(Haptics::Current());
    Haptics::Current()->Medium();
    Analytics::Current()->DesignEvent("Catapult");
    // Names() joins service and call with a dot, in call order. The device id is asked for only
    // after this check, so it has no place in the list.
    EXPECT_EQ(rec->calls->Names(), (std::vector<std::string>{"haptics.impact", "analytics.design"}));
    EXPECT_EQ(rec->calls->Last("haptics", "impact")->args["strength"], "medium");
    EXPECT_EQ(DeviceId::Current()->UniqueIdentifier(), "test-device-0000");
}

TEST(Services, DefaultServicesWriteOneJsonLinePerCall) {
    auto dir = TempDir("events");
    World world;
    auto services = InstallDefaultServices(world, dir);
    // Installing the defaults replaces the recording set, so there is no recorder left to ask and
    // the file has to be read instead.
    EXPECT_EQ(RecordingServices::Of(world), nullptr);
    // Puts the clock at 0.5 before the first call, which is the "t" of every expected line. A half
    // is exact in binary, so it can be compared without a tolerance.
    world.Step(0.5f);

    Haptics::Current()->Light();
    Haptics::Current()->Heavy();
    Analytics::Current()->Initialize();
    Analytics::Current()->ProgressionEvent(ProgressionStatus::Complete, "000");
    Analytics::Current()->DesignEvent("Sword");
    PublisherLayer::Current()->HideDebugOverlay();
    PublisherLayer::Current()->GameStarted();
    PublisherLayer::Current()->LevelStarted(1, 1);
    PublisherLayer::Current()->LevelCompleted(1, 1);
    PublisherLayer::Current()->LevelFailed(2, 1);
    PublisherLayer::Current()->LevelRestarted(2, 1);
    // Kept because the id is made at run time and the expected lines need it. Asking for it writes
    // a line too, ahead of the setUserId line.
    std::string id = DeviceId::Current()->UniqueIdentifier();
    AdMediation::Current()->SetUserId(id);
    AdMediation::Current()->SetVerboseLogging(true);
    AdMediation::Current()->Initialize();
    auto* attr = Attribution::Current();
    // The config gathers its settings over the next calls: each of them writes its own line, and
    // the line of Start repeats what was set.
    AttributionConfig cfg = attr->CreateConfig("", AttributionEnvironment::Production, true);
    attr->SetLogLevel(cfg, AttributionLogLevel::Info);
    attr->SetSendInBackground(cfg, true);
    attr->Start(cfg);
    StoreReview::Current()->CreateClient();

    // In the order of the calls above. Arguments that were not passed still show up, as an empty
    // "extra" object or an empty "adUnitIds" array.
    std::vector<Json> expected = {
        {{"t", 0.5}, {"service", "haptics"}, {"call", "impact"}, {"strength", "light"}},
        {{"t", 0.5}, {"service", "haptics"}, {"call", "impact"}, {"strength", "heavy"}},
        {{"t", 0.5}, {"service", "analytics"}, {"call", "initialize"}},
        {{"t", 0.5}, {"service", "analytics"}, {"call", "progression"}, {"status", "complete"}, {"name", "000"}},
        {{"t", 0.5}, {"service", "analytics"}, {"call", "design"}, {"name", "Sword"}},
        {{"t", 0.5}, {"service", "publisher"}, {"call", "hideDebugOverlay"}},
        {{"t", 0.5}, {"service", "publisher"}, {"call", "gameStarted"}},
        {{"t", 0.5}, {"service", "publisher"}, {"call", "levelStarted"}, {"level", 1}, {"attempt", 1}, {"extra", Json::object()}},
        {{"t", 0.5}, {"service", "publisher"}, {"call", "levelCompleted"}, {"level", 1}, {"attempt", 1}, {"extra", Json::object()}},
        {{"t", 0.5}, {"service", "publisher"}, {"call", "levelFailed"}, {"level", 2}, {"attempt", 1}, {"extra", Json::object()}},
        {{"t", 0.5}, {"service", "publisher"}, {"call", "levelRestarted"}, {"level", 2}, {"attempt", 1}, {"extra", Json::object()}},
        {{"t", 0.5}, {"service", "device"}, {"call", "uniqueIdentifier"}, {"id", id}},
        {{"t", 0.5}, {"service", "ads"}, {"call", "setUserId"}, {"userId", id}},
        {{"t", 0.5}, {"service", "ads"}, {"call", "setVerboseLogging"}, {"on", true}},
        {{"t", 0.5}, {"service", "ads"}, {"call", "initialize"}, {"adUnitIds", Json::array()}},
        {{"t", 0.5}, {"service", "attribution"}, {"call", "config"}, {"appToken", "(empty)"}, {"environment", "production"},
         {"allowSuppressLogLevel", true}},
        {{"t", 0.5}, {"service", "attribution"}, {"call", "logLevel"}, {"level", "info"}},
        {{"t", 0.5}, {"service", "attribution"}, {"call", "sendInBackground"}, {"on", true}},
        {{"t", 0.5}, {"service", "attribution"}, {"call", "start"}, {"appToken", "(empty)"}, {"environment", "production"},
         {"logLevel", "info"}, {"sendInBackground", true}},
        {{"t", 0.5}, {"service", "review"}, {"call", "createClient"}},
    };
    auto lines = ReadLines(dir / "events.jsonl");
    // Stops here on a wrong count, since the loop below uses one index for both lists.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The key order of a line is fixed: time, service, call, then the arguments.
    std::ifstream in(dir / "events.jsonl");
    // Taken as raw text, because parsing would drop the spacing.
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, R"({"t":0.5,"service":"haptics","call":"impact","strength":"light"})");
    std::filesystem::remove_all(dir);
}

TEST(Services, EventsFileThatCannotBeWrittenIsReportedOnce) {
    auto dir = TempDir("events-ro");
    // A plain file then stands where the events folder should be, so no file can be opened below
    // it. Unlike a folder without write permission, this also stops a run as root.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    World world;
    InstallDefaultServices(world, dir / "blocker");
    // Drops what was reported up to here, so that the lines taken below come from the two calls
    // alone.
    Diag::Take();
    Haptics::Current()->Light();
    Haptics::Current()->Light();
    auto lines = Diag::Take();
    // Two failed writes, one line: the second stays quiet.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot write the events file"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(DeviceId, MadeOnceAndKeptInTheUserDataDir) {
    auto dir = TempDir("device");
    StoredDeviceId first(nullptr, dir);
    std::string id = first.UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(first.UniqueIdentifier(), id);
    // A new object knows nothing of the first, so the same id can only come from the file.
    StoredDeviceId later(nullptr, dir);  // a later run
    EXPECT_EQ(later.UniqueIdentifier(), id);
    // Content that is not an id is replaced, not returned: the next object makes a new id and
    // writes it back with a newline.
    std::ofstream(dir / "device_id") << "garbage";
    StoredDeviceId repaired(nullptr, dir);
    std::string fresh = repaired.UniqueIdentifier();
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, id);
    EXPECT_EQ(ReadAll(dir / "device_id"), fresh + "\n");
    // A pipe in its place is not waited on: it gives way to a fresh id.
    std::filesystem::remove(dir / "device_id");
    // Opening a pipe to read normally blocks until someone opens it to write, and nobody does
    // here, so a plain read would hang the test.
    ASSERT_EQ(::mkfifo((dir / "device_id").c_str(), 0644), 0);
    StoredDeviceId piped(nullptr, dir);
    EXPECT_EQ(piped.UniqueIdentifier().size(), 32u);
    std::filesystem::remove_all(dir);
}

// Waits for the review flow like the match outcome does and notes what it saw.
class ReviewProbe : public Component {
public:
    // Registers the routine under the name by which the test starts it with StartRoutine.
    static void Describe(TypeBuilder<ReviewProbe>& t) { t.Routine("ShowReview", &ReviewProbe::ShowReview); }
    Routine ShowReview() {
        auto client = StoreReview::Current()->CreateClient();
        auto request = client->RequestReviewFlow();
        // Suspends until the operation is done; the lines below then run in a later frame, and the
        // time they note is that frame's.
        co_await request;
        requestDoneAt = Time::timeAsDouble();
        requestError = request->errorCode();
        // A refused request ends the routine here, so the launch fields keep their -1.
        if (requestError != 0) co_return;
        auto launch = client->LaunchReviewFlow(request->GetResult());
        co_await launch;
        launchDoneAt = Time::timeAsDouble();
        launchError = launch->errorCode();
    }
    // -1 means "not reached", for the times and the error codes alike; 0 would not do, as it is
    // the code for success.
    double requestDoneAt = -1, launchDoneAt = -1;
    int requestError = -1, launchError = -1;
};
STONEWOOD_COMPONENT(ReviewProbe, "ReviewProbe");

TEST(StoreReview, RoutineResumesWhenEachOperationFinishesWithItsErrorCode) {
    // The enums go into the fake review service, the numbers are what the probe should see. The
    // second case expects -1 for the launch because it is not tried after a failed request.
    struct Case {
        ReviewErrorCode request, launch;
        int requestError, launchError;
    } cases[] = {
        {ReviewErrorCode::NoError, ReviewErrorCode::NoError, 0, 0},
        {ReviewErrorCode::StoreUnavailable, ReviewErrorCode::NoError, 1, -1},
        {ReviewErrorCode::NoError, ReviewErrorCode::ErrorUnknown, 0, 4},
    };
    for (auto& c : cases) {
        // A new World for each case starts the clock at zero again, which the fixed times below
        // rely on.
        World world;
        auto* rec = RecordingServices::Of(world);
        rec->review->requestError = c.request;
        rec->review->launchError = c.launch;
        auto* probe = world.CreateObject("Match")->AddComponent<ReviewProbe>();
        world.Step(0.1f);
        // Started at clock 0.1. Four more steps reach 0.5, where the request is still open; the
        // next twenty reach 2.5, past the end of both operations.
        probe->StartRoutine("ShowReview");
        for (int i = 0; i < 4; ++i) world.Step(0.1f);
        EXPECT_EQ(probe->requestError, -1) << "still waiting";
        for (int i = 0; i < 20; ++i) world.Step(0.1f);
        EXPECT_EQ(probe->requestError, c.requestError);
        EXPECT_EQ(probe->launchError, c.launchError);
        // The routine goes on in the frame after the answer, hence 0.7 and not 0.6. The launch
        // asked for at 0.7 takes as long again: answered at 1.2, seen at 1.3.
        EXPECT_NEAR(probe->requestDoneAt, 0.7, 1e-6);  // answered at the end of the frame at 0.6 s
        if (c.launchError >= 0) {
            EXPECT_NEAR(probe->launchDoneAt, 1.3, 1e-6);
        }
        // Counts launches that went through; the one that ends with an error leaves it at 0.
        EXPECT_EQ(rec->review->launches(), c.launchError == 0 ? 1 : 0);
        EXPECT_EQ(rec->calls->Last("review", "requestFinished")->args["error"], ReviewErrorName(c.requestError));
    }
}

TEST(StoreReview, LaunchWithoutAGrantedRequestFails) {
    World world;
    auto client = StoreReview::Current()->CreateClient();
    // This info comes from no request. The call still returns an operation, and the refusal
    // arrives as its error code.
    auto op = client->LaunchReviewFlow(ReviewInfo{});
    world.Step(1.0f);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->errorCode(), static_cast<int>(ReviewErrorCode::InvalidReviewInfo));
    EXPECT_STREQ(ReviewErrorName(op->errorCode()), "InvalidReviewInfo");
}

TEST(Secrets, MaskShowsAtMostTheFirstFourCharacters) {
    // Short secrets show less than four characters: of these, 12 show 4, 6 show 3 and 2 show 1, so
    // at least half stays hidden. The length is given in full.
    EXPECT_EQ(MaskSecret("abcdefghijkl"), "abcd... (12 characters)");
    EXPECT_EQ(MaskSecret("abcdef"), "abc... (6 characters)");
    EXPECT_EQ(MaskSecret("ab"), "a... (2 characters)");
    EXPECT_EQ(MaskSecret(""), "(empty)");
}

TEST(Secrets, BuildSettingFormsAreChecked) {
    // The accepted form is tried with 86 characters, among them a dash, an underscore and a digit.
    std::string key(86, 'A');
    key[10] = '-';
    key[20] = '_';
    key[30] = '7';
    EXPECT_TRUE(BuildSettings::IsAdSdkKeyForm(key));
    // One character short, at 85.
    EXPECT_FALSE(BuildSettings::IsAdSdkKeyForm(key.substr(1)));
    // Back at 86 characters, so only the "!" can be the reason for the refusal.
    EXPECT_FALSE(BuildSettings::IsAdSdkKeyForm(key.substr(1) + "!"));
    // Twelve lower-case letters and digits pass; the next two lines change just the case, then
    // just the length.
    EXPECT_TRUE(BuildSettings::IsAttributionTokenForm("abc123def456"));
    EXPECT_FALSE(BuildSettings::IsAttributionTokenForm("ABC123def456"));
    EXPECT_FALSE(BuildSettings::IsAttributionTokenForm("abc123def45"));
    for (auto& p : BuildSettings::Problems()) {
        // Searching for an empty string finds it at position 0, so a setting that is not filled in
        // would fail the check without this guard.
        if (!BuildSettings::AdSdkKey().empty()) {
            EXPECT_EQ(p.find(BuildSettings::AdSdkKey()), std::string::npos);
        }
        if (!BuildSettings::AttributionToken().empty()) {
            EXPECT_EQ(p.find(BuildSettings::AttributionToken()), std::string::npos);
        }
    }
}

// The start-up calls with an account key and token, then everything the run wrote: the events
// file, the engine diagnostics, the game log and a dump of every registered field.
void CheckNotWrittenInFull(const std::string& key, const std::string& token) {
    auto dir = TempDir("secrets");
    // Throws away earlier diagnostics, so that the text searched below belongs to this run.
    Diag::Take();
    {
        World world;
        InstallDefaultServices(world, dir);
        world.Step(0.1f);
        auto* ads = AdMediation::Current();
        ads->SetSdkKey(key);
        ads->SetUserId(DeviceId::Current()->UniqueIdentifier());
        ads->SetVerboseLogging(true);
        ads->Initialize();
        auto* attr = Attribution::Current();
        auto cfg = attr->CreateConfig(token, AttributionEnvironment::Production, true);
        attr->SetLogLevel(cfg, AttributionLogLevel::Info);
        attr->SetSendInBackground(cfg, true);
        // Puts the component into the world so that its registered fields are part of the dump
        // below.
        world.CreateObject(AttributionSdk::kObjectName)->AddComponent<AttributionSdk>();
        attr->Start(cfg);
        world.Step(0.1f);

        std::string written = ReadAll(dir / "events.jsonl");
        for (auto& l : Diag::Take()) written += l + "\n";
        for (auto& l : world.log.Lines()) written += l.text + "\n";
        // Each field goes through its own codec, which turns the value in the live component into
        // JSON text.
        for (auto& go : world.Objects())
            for (auto& c : go->Components())
                for (const FieldInfo* f : c->type()->AllFields()) written += f->codec->Write(f->access(c.get())).dump();
        EXPECT_EQ(written.find(key), std::string::npos);
        EXPECT_EQ(written.find(token), std::string::npos);
        // Searching for the masked forms shows that the values did reach the output, so the two
        // checks above cannot pass on empty text. The quotes on both sides mean the mask is the
        // whole JSON string. Key and token must be long enough for a mask of four characters.
        EXPECT_NE(written.find("\"" + key.substr(0, 4) + "... (" + std::to_string(key.size()) + " characters)\""), std::string::npos);
        EXPECT_NE(written.find("\"" + token.substr(0, 4) + "..."), std::string::npos);
        // The cast is not checked at run time: it relies on InstallDefaultServices having put a
        // ReportingAdMediation in place.
        EXPECT_EQ(static_cast<ReportingAdMediation*>(ads)->sdkKey(), key);  // the SDK itself has it
    }
    std::filesystem::remove_all(dir);
}

TEST(Secrets, KeyAndTokenAreNeverWrittenInFull) {
    // Made-up values of the accepted lengths: 9 + 77 = 86 characters for the key and 12 for the
    // token.
    CheckNotWrittenInFull("Zq3v-Xk_9" + std::string(77, 'p'), "k2j4h6g8f0d1");
    // The build's own values get the same check when both are set; an empty one would be "found"
    // in any text and fail it.
    if (!BuildSettings::AdSdkKey().empty() && !BuildSettings::AttributionToken().empty())
        CheckNotWrittenInFull(BuildSettings::AdSdkKey(), BuildSettings::AttributionToken());
}

}  // namespace

}  // namespace services_test
