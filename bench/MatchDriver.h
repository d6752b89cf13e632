#pragma once
// A headless match for the benchmarks: a level of data/scenes set up as `stonewood sim` sets it up
// (a MatchSession with a scratch user folder for the services and preferences), driven by the
// autopilot at a fixed frame time. Probe systems around physics and navigation time those two
// phases of every frame.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/autopilot/Autopilot.h"
#include "app/match/MatchSession.h"
#include "engine/core/Log.h"
#include "engine/data/GameData.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/World.h"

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

inline MatchSetup BenchSetup(const std::string& level, uint64_t seed, const std::filesystem::path& dataDir) {
    MatchSetup setup;
    setup.command = "bench";
    setup.data = std::make_shared<GameData>(dataDir, "data");
    setup.dataDir = ScratchDir("user").string();
    setup.seed = seed;
    setup.level = level;
    return setup;
}

struct Match {
    MatchSession session;
    World& world;
    Autopilot pilot;
    bool loaded = false;

    // `dataDir`: another data folder (a copy the benchmark edited), as `--game-data` gives one.
    explicit Match(const std::string& level, uint64_t seed = 1, const std::filesystem::path& dataDir = STONEWOOD_SOURCE_DATA)
        : session(BenchSetup(level, seed, dataDir)), world(session.world()), loaded(session.Load()) {}
    ~Match() {
        session.Finish();
        std::error_code ec;
        std::filesystem::remove_all(session.userDir(), ec);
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
