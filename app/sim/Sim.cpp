#include "app/sim/Sim.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/autopilot/Autopilot.h"
#include "app/match/MatchSession.h"
#include "app/replay/HeldStick.h"
#include "app/replay/InputScript.h"
#include "app/replay/PauseState.h"
#include "app/replay/RunRecorder.h"
#include "app/replay/ScriptCursor.h"
#include "app/replay/WidgetInput.h"
#include "app/sim/FrameBench.h"
#include "app/sim/MatchResult.h"
#include "app/sim/MatchWatch.h"
#include "app/sim/ProgressLine.h"
#include "app/sim/Report.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"

namespace {

int Bad(const std::string& message) {
    std::fprintf(stderr, "stonewood sim: %s\n", message.c_str());
    return 2;
}

}  // namespace

int RunSim(const SimOptions& o) {
    if (o.level.empty() == o.scene.empty()) return Bad("give either --level NAME or --scene FILE");
    if (!(o.fps > 0) || !std::isfinite(o.fps)) return Bad("--fps must be above 0");
    if (!(o.seconds >= 0) || !std::isfinite(o.seconds)) return Bad("--seconds must be 0 or more");
    if (!(o.dumpEvery >= 0) || !std::isfinite(o.dumpEvery)) return Bad("--dump-every must be 0 or more");
    // Below the shortest frame an interval would never move the next dump on.
    if (o.dumpEvery > 0 && o.dumpEvery < kMinFrameTime) return Bad("--dump-every must be 0 (off) or at least 0.0001 s");
    if (o.dumpEvery > 0 && o.dump.empty()) return Bad("--dump-every needs --dump FILE");

    InputScript script;
    if (!o.input.empty()) {
        auto errors = script.Read(o.input);
        for (auto& e : errors) std::fprintf(stderr, "%s\n", EscapeText(e).c_str());
        if (!errors.empty()) return 2;
    }

    // Before the session's world: services may still report while the world is torn down.
    std::ofstream events;
    if (!o.events.empty()) {
        events.open(o.events, std::ios::binary | std::ios::trunc);
        if (!events) return Bad(o.events + ": cannot write the events file");
    }

    MatchSetup setup;
    setup.gameData = o.gameData;
    setup.dataDir = o.dataDir;
    setup.seed = o.seed;
    setup.level = o.level;
    setup.scene = o.scene;
    setup.dump = o.dump;
    setup.dumpEvery = o.dumpEvery;
    MatchSession session(setup);
    World& world = session.world();

    // Copies of this may live as long as the world; it refers only to `events` and `world`.
    std::function<void(Json)> writeEvent = [&events, &world](Json line) {
        if (!events.is_open()) return;
        if (!line.contains("t")) line["t"] = std::stod(FormatNumber(world.time()));
        events << line.dump() << "\n";
        events.flush();
    };
    world.log.listener = [writeEvent](const LogLine& l) {
        Json line = {{"t", std::stod(FormatNumber(l.time))}, {"log", l.text}};
        if (l.error) line["error"] = true;
        writeEvent(line);
    };

    // What plays and watches the match besides the script.
    HeldStick stick;
    PauseState pause;
    const InputHooks input = WidgetInputHooks(stick, &pause);
    std::unique_ptr<Autopilot> pilot = o.autopilot ? std::make_unique<Autopilot>() : nullptr;
    RunRecorder recorder(o.record);
    MatchWatch watch;
    watch.timeline().seed = o.seed;
    watch.timeline().autopilot = o.autopilot;
    FrameBench bench;
    // The progress line goes by game time, so it reads the same on every machine: every ten
    // game seconds, and at every key moment the watch notes (stages, destructions, the outcome).
    double nextLine = 0;
    size_t marksShown = 0;

    // The --events file hears every service call as well as events.jsonl in the user folder.
    if (auto& services = session.services(); services && services->events)
        services->events->listener = [writeEvent](const ServiceCall& c) { writeEvent(c.ToJson()); };
    if (!session.Load()) return 2;

    float dt = static_cast<float>(1.0 / o.fps);
    // A recorded script carries its own frame times: then the run goes by the script's clock.
    bool byTime = false;
    for (auto& e : script.events)
        if (e.kind == InputEvent::Kind::FrameTime) byTime = true;
    long long frames = std::llround(o.seconds * o.fps);
    ScriptCursor cursor(script);
    cursor.onApplied = [&recorder](double at, const InputEvent& e) { recorder.Applied(at, e); };
    // The script's clock: the run's time, paused frames included (the game's clock stands in
    // those). --seconds is the run's length on it; without a pause both clocks agree.
    double clock = 0, pausedTime = 0;
    long long pausedFrames = 0;
    bool tty = ::isatty(STDOUT_FILENO);
    long long progressEvery = std::max<long long>(1, std::llround(o.fps));
    for (long long f = 0; byTime ? clock + 1e-6 < o.seconds : f < frames; ++f, clock += dt) {
        cursor.ApplyDue(world, clock, input, dt);
        // Paused as the window pauses: while the level's settings panel shows, nothing steps.
        if (pause.IsPaused(world)) {
            ++pausedFrames;
            pausedTime += dt;
            continue;
        }
        // The frame, in this order: the autopilot sets the stick, a held script stick is set
        // again (it wins), the recorder notes what the world was given, the world steps, the
        // watch looks at the match.
        if (pilot) pilot->Tick(world);
        if (o.bench) bench.BeginFrame();
        stick.Apply(world);
        if (stick.held()) recorder.Stick(clock, stick.horizontal(), stick.vertical());
        else if (pilot) recorder.Stick(clock, pilot->stickH(), pilot->stickV());
        world.Step(dt);
        if (o.bench) bench.EndFrame();
        watch.Observe(world);
        if (o.progress && (world.time() + 1e-9 >= nextLine || watch.timeline().marks.size() > marksShown)) {
            std::printf("%s\n", ProgressLine(world, pilot.get(), watch).c_str());
            std::fflush(stdout);
            marksShown = watch.timeline().marks.size();
            while (nextLine <= world.time() + 1e-9) nextLine += 10;
        }
        bool stop = o.untilOutcome && watch.decided() && world.time() >= watch.outcomeAt() + 3;
        // A level whose navigation mesh could not be built is refused below: no match is
        // played over it first.
        if (auto* nav = world.GetSystem<NavigationWorld>(); nav && !nav->lastError().empty() &&
                                                          world.FindObjectOfType<NavMeshSurface>(true))
            stop = true;
        session.AfterFrame();
        if (stop) break;
        if (tty && !o.progress && (f + 1) % progressEvery == 0) {
            std::printf("\rsim: %s / %s s", FormatNumber(world.time()).c_str(), FormatNumber(o.seconds).c_str());
            std::fflush(stdout);
        }
    }
    if (tty && !o.progress && frames >= progressEvery) std::printf("\n");
    std::vector<std::string> summary;
    if (!o.result.empty()) {
        MatchResult result{o.seed, watch.outcome(), watch.decided() ? watch.outcomeAt() : -1, watch.figures(), ""};
        std::ofstream out(o.result, std::ios::binary | std::ios::trunc);
        out << result.ToJson().dump() << "\n";
        out.flush();
        if (!out) {
            std::fprintf(stderr, "stonewood sim: %s: cannot write the result\n", o.result.c_str());
            return 1;
        }
    }
    // Files asked for that could not be written make the run a failure (after the summary).
    int writeFailed = 0;
    if (!o.report.empty() && !WriteReportSvg(o.report, watch.timeline())) writeFailed = 1;
    if (!recorder.Finish()) writeFailed = 1;
    // Services may still write while the world goes; a failed line so far is failed for good
    // (the stream stops at its first error), so this says it once.
    if (events.is_open()) {
        events.flush();
        if (!events) {
            std::fprintf(stderr, "stonewood sim: %s: the events could not be written\n", o.events.c_str());
            writeFailed = 1;
        }
    }
    if (o.bench) {
        std::string line = bench.Summary(world.time());
        if (!line.empty()) summary.push_back(line);
    }
    summary.push_back(ProgressLine(world, pilot.get(), watch));
    summary.push_back("outcome: " + watch.outcome() +
                      (watch.decided() ? " at " + FormatNumber(std::round(watch.outcomeAt() * 10) / 10) + " s" : ""));
    if (!session.Finish()) return 1;

    std::printf("sim: scene \"%s\" (build index %d), %lld frames at %s fps, %s s, seed %llu, %zu objects\n",
                world.sceneName.c_str(), world.sceneBuildIndex, static_cast<long long>(world.frameCount()), FormatNumber(o.fps).c_str(),
                FormatNumber(world.time()).c_str(), static_cast<unsigned long long>(o.seed), world.LiveObjectCount());
    if (pausedFrames > 0)
        std::printf("paused: %lld frames (%s s of the run) while the pause menu was open\n", pausedFrames, FormatNumber(pausedTime).c_str());
    if (std::string line = cursor.Summary(); !line.empty()) std::printf("%s\n", line.c_str());
    for (auto& line : summary) std::printf("%s\n", line.c_str());
    // A level whose navigation mesh cannot be built (the bake printed why) is a bad level.
    if (auto* nav = world.GetSystem<NavigationWorld>();
        nav && !nav->lastError().empty() && world.FindObjectOfType<NavMeshSurface>(true))
        return 2;
    return std::max(writeFailed, cursor.failed() ? 1 : 0);
}
