/*
 * Checks which SDK calls SdkManager makes, in what order and with which arguments, by reading the
 * one log that all recorded services share. Creating the component initialises analytics alone;
 * its first frame sets up ads and then attribution, which also adds an object to the world. A
 * second component goes through the same calls again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/AttributionSdk.h"
#include "engine/services/Services.h"
#include "game/match/SdkManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace sdk_manager_test {

namespace {

// Counts by object name as well as by type, so an AttributionSdk on an object with another name is
// left out.
int AttributionObjects(World& w) {
    int n = 0;
    for (auto* sdk : w.FindObjectsOfType<AttributionSdk>()) n += sdk->gameObject()->name == AttributionSdk::kObjectName;
    return n;
}

TEST(SdkManager, InitialisesAnalyticsWhenCreatedAndTheOtherSdksWhenStarted) {
    // The fixture creates the objects but runs no frame, which separates the work done on creation
    // from the work done on start.
    SceneFixture f(R"({"objects": [{"id": "sdk", "components": [{"type": "SdkManager"}]}]})");
    auto& calls = *RecordingServices::Of(f.world)->calls;
    EXPECT_EQ(calls.Names(), std::vector<std::string>{"analytics.initialize"});
    EXPECT_EQ(AttributionObjects(f.world), 0);

    f.Step(1);
    // The whole log is compared, so an extra, missing or moved call fails too. The device
    // identifier has to be read before setUserId, which passes it on.
    EXPECT_EQ(calls.Names(), (std::vector<std::string>{
                                 "analytics.initialize", "ads.setSdkKey", "device.uniqueIdentifier", "ads.setUserId",
                                 "ads.setVerboseLogging", "ads.initialize", "attribution.config",
                                 "attribution.logLevel", "attribution.sendInBackground", "attribution.start"}));
    EXPECT_EQ(calls.Last("ads", "setUserId")->args["userId"], "test-device-0000");
    EXPECT_EQ(calls.Last("ads", "setVerboseLogging")->args["on"], true);
    EXPECT_TRUE(calls.Last("ads", "initialize")->args["adUnitIds"].empty());
    EXPECT_EQ(calls.Last("attribution", "config")->args["allowSuppressLogLevel"], true);
    const ServiceCall* start = calls.Last("attribution", "start");
    EXPECT_EQ(start->args["environment"], "production");
    EXPECT_EQ(start->args["logLevel"], "info");
    EXPECT_EQ(start->args["sendInBackground"], true);
    EXPECT_EQ(AttributionObjects(f.world), 1);
}

TEST(SdkManager, EveryStartRepeatsTheCallsWithAFurtherAttributionObject) {
    SceneFixture f(R"({"objects": [
      {"id": "sdk1", "components": [{"type": "SdkManager"}]},
      {"id": "sdk2", "components": [{"type": "SdkManager"}]}
    ]})");
    // The second frame shows that the calls belong to the start and are not made again per frame:
    // two components give two of each.
    f.Step(2);
    auto& services = *RecordingServices::Of(f.world);
    EXPECT_EQ(services.calls->Count("analytics", "initialize"), 2u);
    EXPECT_EQ(services.calls->Count("ads", "initialize"), 2u);
    EXPECT_EQ(services.attribution->starts(), 2);
    EXPECT_EQ(AttributionObjects(f.world), 2);
}

}  // namespace

}  // namespace sdk_manager_test
