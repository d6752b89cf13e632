#pragma once
// A headless match for the benchmarks: a level of data/scenes loaded as `stonewood sim` loads it
// (default services writing into a scratch user folder, preferences there too), driven by the
// autopilot at a fixed frame time. Probe systems around physics and navigation time those two
// phases of every frame.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Autopilot.h"
#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// Wall time spent between a probe registered just before a system and one just after it.
struct PhaseClock {
    Clock::time_point start;
    double seconds = 0;
    bool enabled = false;
};
inline PhaseClock& PhysicsClock() {
    static PhaseClock c;
    return c;
}
inline PhaseClock& NavigationClock() {
    static PhaseClock c;
    return c;
}

class Probe : public WorldSystem {
public:
    Probe(PhaseClock& clock, bool opens, bool physics) : m_clock(clock), m_opens(opens), m_physics(physics) {}
    void FixedStep(float) override {
        if (m_physics) Mark();
    }
    void Navigate(float) override {
        if (!m_physics) Mark();
    }

private:
    void Mark() {
        if (!m_clock.enabled) return;
        if (m_opens)
            m_clock.start = Clock::now();
        else
            m_clock.seconds += std::chrono::duration<double>(Clock::now() - m_clock.start).count();
    }
    PhaseClock& m_clock;
    bool m_opens, m_physics;
};

// The probes stand right before and right after physics and navigation in the system order.
inline const bool g_probes = [] {
    World::RegisterSystemFactory(JustBefore(SystemOrder::Physics),
                                 [](World&) { return std::make_unique<Probe>(PhysicsClock(), true, true); });
    World::RegisterSystemFactory(JustAfter(SystemOrder::Physics),
                                 [](World&) { return std::make_unique<Probe>(PhysicsClock(), false, true); });
    World::RegisterSystemFactory(JustBefore(SystemOrder::Navigation),
                                 [](World&) { return std::make_unique<Probe>(NavigationClock(), true, false); });
    World::RegisterSystemFactory(JustAfter(SystemOrder::Navigation),
                                 [](World&) { return std::make_unique<Probe>(NavigationClock(), false, false); });
    return true;
}();

inline std::filesystem::path ScratchDir(const std::string& what) {
    auto d = std::filesystem::temp_directory_path() / ("stonewood-bench-" + what + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

struct Match {
    std::filesystem::path userDir;
    std::shared_ptr<GameData> data;
    World world;
    Autopilot pilot;
    bool loaded = false;

    // `dataDir`: another data folder (a copy the benchmark edited), as `--game-data` gives one.
    explicit Match(const std::string& level, uint64_t seed = 1, const std::filesystem::path& dataDir = STONEWOOD_SOURCE_DATA)
        : userDir(ScratchDir("user")), data(std::make_shared<GameData>(dataDir, "data")) {
        world.random.Seed(seed);
        if (auto* prefs = world.GetSystem<PrefsStore>()) prefs->Open(userDir / "prefs.json");
        InstallDefaultServices(world, userDir);
        SceneManager::Install(world, data);
        loaded = SceneManager::LoadNow(world, *data, level);
    }
    ~Match() {
        std::error_code ec;
        std::filesystem::remove_all(userDir, ec);
    }

    void Frame(float dt) {
        pilot.Tick(world);
        world.Step(dt);
    }

    size_t LiveComponents() const {
        size_t n = 0;
        for (auto& o : world.Objects()) n += o->Components().size();
        return n;
    }
    int LiveAgents() const { return static_cast<int>(world.FindObjectsOfType<NavMeshAgent>().size()); }
};

}  // namespace bench
