/*
 * Brings up three outside services in two steps: analytics in Awake, then ad mediation and
 * attribution in Start. Each service is looked up through its Current() accessor and skipped when
 * that gives null, so one missing service does not hold back the others.
 */
#include "game/match/SdkManager.h"

#include "engine/scene/World.h"
#include "engine/services/AdMediation.h"
#include "engine/services/Analytics.h"
#include "engine/services/Attribution.h"
#include "engine/services/AttributionSdk.h"
#include "engine/services/BuildSettings.h"
#include "engine/services/DeviceId.h"

STONEWOOD_COMPONENT(SdkManager, "SdkManager");

void SdkManager::Describe(TypeBuilder<SdkManager>&) {}

void SdkManager::Awake() {
    if (Analytics* analytics = Analytics::Current()) analytics->Initialize();
}

void SdkManager::Start() {
    if (AdMediation* ads = AdMediation::Current()) {
        ads->SetSdkKey(BuildSettings::AdSdkKey());
        DeviceId* device = DeviceId::Current();
        // Without a device service the user id is empty, and ad mediation is still initialized.
        ads->SetUserId(device ? device->UniqueIdentifier() : std::string());
        ads->SetVerboseLogging(true);
        ads->Initialize();
    }
    InitAttribution(BuildSettings::AttributionToken());
}

void SdkManager::InitAttribution(const std::string& appToken) {
    Attribution* attribution = Attribution::Current();
    if (!attribution) return;
    // The config is made first and carries the log level and background setting, so both are set
    // before Start receives it.
    AttributionConfig config = attribution->CreateConfig(appToken, AttributionEnvironment::Production, true);
    attribution->SetLogLevel(config, AttributionLogLevel::Info);
    attribution->SetSendInBackground(config, true);
    // The SDK expects its component on an object of its own; every start adds a further one.
    GameObject* holder = world().CreateObject(AttributionSdk::kObjectName);
    holder->AddComponent<AttributionSdk>();
    attribution->Start(config);
}
