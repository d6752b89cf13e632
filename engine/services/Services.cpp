/*
 * Builds the set of outside services for a world and registers each one under its interface type,
 * which is how the `Current()` helpers find them. A system registered at program start gives a new
 * world the recording set; InstallDefaultServices later replaces it with one that writes to a
 * file. Within a set, all services share one sink, so their calls end up in a single ordered
 * sequence.
 */
#include "engine/services/Services.h"

#include "engine/scene/World.h"

namespace {

// Gives every new world a recording set of services and drives the services that finish work
// later (the store review's operations) at the end of each frame.
class ServicesSystem : public WorldSystem {
public:
    explicit ServicesSystem(World& w) : m_world(w) { InstallRecordingServices(w); }
    void EndOfFrame() override {
        // Looked up every frame, not stored, because installing another set replaces the review
        // service.
        if (auto* review = m_world.GetService<StoreReview>()) review->Update(m_world.time());
    }

private:
    World& m_world;
};

// The initializer runs for its side effect, registering the factory during static initialization;
// the value itself carries nothing.
const bool g_servicesSystem = [] {
    World::RegisterSystemFactory(SystemOrder::Services, [](World& w) { return std::make_unique<ServicesSystem>(w); });
    return true;
}();

// Fills what both kinds of set have in common. The device identifier is left to the caller, since
// the two sets use different types for it.
template <class Set>
void Fill(Set& s, const std::shared_ptr<EventSink>& sink) {
    s.haptics = std::make_shared<ReportingHaptics>(sink);
    s.analytics = std::make_shared<ReportingAnalytics>(sink);
    s.publisher = std::make_shared<ReportingPublisherLayer>(sink);
    s.ads = std::make_shared<ReportingAdMediation>(sink);
    s.attribution = std::make_shared<ReportingAttribution>(sink);
    s.review = std::make_shared<SimulatedStoreReview>(sink);
}

void Install(World& w, const ServiceSet& s) {
    w.SetService<Haptics>(s.haptics);
    w.SetService<Analytics>(s.analytics);
    w.SetService<PublisherLayer>(s.publisher);
    w.SetService<AdMediation>(s.ads);
    w.SetService<Attribution>(s.attribution);
    w.SetService<StoreReview>(s.review);
    w.SetService<DeviceId>(s.device);
}

}  // namespace

RecordingServices* RecordingServices::Of(World& world) { return world.GetService<RecordingServices>(); }

std::shared_ptr<RecordingServices> InstallRecordingServices(World& world) {
    auto s = std::make_shared<RecordingServices>();
    s->calls = std::make_shared<CallRecorder>();
    Fill(*s, s->calls);
    s->fixedDevice = std::make_shared<FixedDeviceId>(s->calls);
    // The same object under both names: `device` for the common interface, `fixedDevice` for
    // access to the concrete type.
    s->device = s->fixedDevice;
    Install(world, *s);
    world.SetService<RecordingServices>(s);
    return s;
}

std::shared_ptr<DefaultServices> InstallDefaultServices(World& world, const std::filesystem::path& userDataDir) {
    auto s = std::make_shared<DefaultServices>();
    s->events = std::make_shared<EventsFile>(userDataDir / "events.jsonl");
    Fill(*s, s->events);
    s->device = std::make_shared<StoredDeviceId>(s->events, userDataDir);
    Install(world, *s);
    // Clears the entry of the replaced set, so that RecordingServices::Of returns nullptr and not
    // a set whose recorder no longer receives the world's calls.
    world.SetService<RecordingServices>(nullptr);
    world.SetService<DefaultServices>(s);
    return s;
}
