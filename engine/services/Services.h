#pragma once
#include <filesystem>
#include <memory>

#include "engine/services/AdMediation.h"
#include "engine/services/Analytics.h"
#include "engine/services/Attribution.h"
#include "engine/services/DeviceId.h"
#include "engine/services/Haptics.h"
#include "engine/services/PublisherLayer.h"
#include "engine/services/ServiceEvents.h"
#include "engine/services/StoreReview.h"

class World;

// The outside services of one world. Components reach them through the world
// (`World::Get().GetService<Haptics>()`) or the interfaces' `Current()` helpers
// (`if (auto* h = Haptics::Current()) h->Medium();`).
struct ServiceSet {
    std::shared_ptr<ReportingHaptics> haptics;
    std::shared_ptr<ReportingAnalytics> analytics;
    std::shared_ptr<ReportingPublisherLayer> publisher;
    std::shared_ptr<ReportingAdMediation> ads;
    std::shared_ptr<ReportingAttribution> attribution;
    std::shared_ptr<SimulatedStoreReview> review;
    std::shared_ptr<DeviceId> device;
};

// Services that keep their calls in memory. Every new world starts with a set of these, so
// components always find their services; tests read `RecordingServices::Of(world)->calls`.
struct RecordingServices : ServiceSet {
    std::shared_ptr<CallRecorder> calls;
    std::shared_ptr<FixedDeviceId> fixedDevice;
    // The recording set installed in the world, or nullptr once other services replaced it.
    static RecordingServices* Of(World& world);
};

// The services of a real run: every call appended as a JSON line to events.jsonl in the user
// data dir, the device identifier kept there.
struct DefaultServices : ServiceSet {
    std::shared_ptr<EventsFile> events;
};

// Installs a fresh recording set in place of whatever the world had.
std::shared_ptr<RecordingServices> InstallRecordingServices(World& world);
// Installs the default services, writing into `userDataDir` (which the caller chooses).
std::shared_ptr<DefaultServices> InstallDefaultServices(World& world, const std::filesystem::path& userDataDir);
