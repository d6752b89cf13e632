// The parts of `stonewood sim` that play and watch a match: the autopilot, the recording of the
// run's input, the progress line, the outcome summary, the SVG report and the bench figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "app/Autopilot.h"
#include "app/Report.h"
#include "app/Sim.h"
#include "engine/core/Format.h"
#include "engine/scene/World.h"
#include "game/ai/AiBrain.h"
#include "game/characters/CustomSlider.h"
#include "game/construction/Building.h"
#include "game/defence/Catapult.h"
#include "game/match/GameProgress.h"
#include "game/match/ScoreManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// The table is indexed by the enum's value, so its order has to follow BehaviourFunctions and the
// 10 below has to follow its length. A value outside it gives "?".
const char* BehaviourName(BehaviourFunctions b) {
    static const char* names[] = {"Build", "GatheringStone", "GatheringGold", "GatheringWood", "AttackPlayerTroops",
                                  "AttackPlayerBuildings", "HireCatapult", "BuySword", "Escape", "AttackPlayer"};
    int i = static_cast<int>(b);
    return (i >= 0 && i < 10) ? names[i] : "?";
}

float Bar(const Ref<CustomSlider>& s) { return s ? s->value : 0.0f; }

// State of one run, shared by the hooks below. recH and recV start at 2 so that the first stick
// position differs from them and is recorded, unless it is itself 2, 2. lastLine starts a second
// in the past so that the first progress line is not held back.
struct Watch {
    std::unique_ptr<Autopilot> pilot;
    std::ofstream record;
    float recH = 2, recV = 2;
    MatchTimeline timeline;
    double nextSample = 0;
    double outcomeAt = -1;
    std::string outcome = "undecided";
    Clock::time_point started = Clock::now(), lastLine = Clock::now() - std::chrono::seconds(1), frameStart;
    std::vector<double> frameUs;
    // Key moments: stage counts and standing flags per building, the catapult's side.
    std::vector<std::pair<Ref<Building>, std::pair<int, bool>>> buildings;
    int catapultSide = -99;
    std::string scene;
};

// Built on first use, which lets the hooks and helpers share it without depending on the order of
// static initialisation.
Watch& W() {
    static Watch w;
    return w;
}

// Finds key moments by comparing this frame with what was noted in the one before, so it has to
// run after every step; changes that undo themselves between two calls leave no mark.
void Observe(World& world) {
    Watch& w = W();
    // A new scene takes its buildings' present state as the baseline, so stages already built give
    // no marks. The timeline keeps the name of the first scene seen.
    if (world.sceneName != w.scene) {
        w.scene = world.sceneName;
        w.buildings.clear();
        for (Building* b : world.FindObjectsOfType<Building>(true)) w.buildings.push_back({b, {b->currentUpgrade, b->IsStanding()}});
        w.catapultSide = -99;
        if (w.timeline.scene.empty()) w.timeline.scene = world.sceneName;
    }
    for (auto& [ref, st] : w.buildings) {
        Building* b = ref.get();
        if (!b) continue;
        bool standing = b->IsStanding();
        // Compares with the last frame only: a jump from stage 1 to 3 within one frame gives a
        // single mark, "stage 3".
        if (b->currentUpgrade > st.first)
            w.timeline.marks.push_back({world.time(), b->gameObject()->name + " stage " + std::to_string(b->currentUpgrade), b->teamId});
        if (st.second && !standing) w.timeline.marks.push_back({world.time(), b->gameObject()->name + " destroyed", b->teamId});
        st = {b->currentUpgrade, standing};
    }
    if (auto* c = world.FindObjectOfType<Catapult>()) {
        // -99 stands for no active catapult. The first test below catches a change from one side
        // to the other, the second an appearance after the first second; one already active at the
        // start is noted without a mark.
        int side = c->gameObject()->activeInHierarchy() ? c->teamId : -99;
        if (side != w.catapultSide && w.catapultSide != -99 && side != -99)
            w.timeline.marks.push_back({world.time(), "catapult bought", side});
        if (w.catapultSide == -99 && side != -99 && world.time() > 1)
            w.timeline.marks.push_back({world.time(), "catapult bought", side});
        w.catapultSide = side;
    }
    ScoreManager* score = ScoreManager::Instance.get();
    // Taken once: after outcomeAt is set, later changes to the score do not alter the outcome. If
    // both flags are set, "won" is reported.
    if (w.outcomeAt < 0 && score && (score->won || score->lost)) {
        w.outcome = score->won ? "won" : "lost";
        w.outcomeAt = world.time();
        w.timeline.outcome = w.outcome + " at " + FormatNumber(std::round(world.time())) + " s";
        w.timeline.marks.push_back({world.time(), "player " + w.outcome, -1});
    }
}

std::string ProgressLine(World& world) {
    GameProgress* gp = GameProgress::Instance.get();
    std::string task = "-";
    if (AiBrain* brain = AiBrain::Instance.get())
        if (brain->HasTaskInProgress()) task = BehaviourName(brain->inProgressTask.behaviourFunctions);
    char buf[256];
    std::snprintf(buf, sizeof buf, "t %6.1f s  player %5.1f  opponent %5.1f  AI %s%s%s", world.time(), gp ? Bar(gp->playerSlider) : 0.0f,
                  gp ? Bar(gp->enemySlider) : 0.0f, task.c_str(), W().pilot ? ("  autopilot: " + W().pilot->activity()).c_str() : "",
                  W().outcomeAt >= 0 ? ("  " + W().outcome).c_str() : "");
    return buf;
}

// The initialiser runs at program start and registers the four hooks; the bool exists only to give
// it something to initialise.
const bool g_registered = [] {
    SimHooks().beforeLoad.push_back([](SimRun& run) {
        Watch& w = W();
        // Replaces the whole state, so a second run in the same process inherits no marks or
        // samples, and the bench's wall clock starts anew.
        w = Watch();
        if (run.options.autopilot) w.pilot = std::make_unique<Autopilot>();
        if (!run.options.record.empty()) {
            w.record.open(run.options.record, std::ios::trunc);
            if (!w.record) {
                std::fprintf(stderr, "stonewood sim: %s: cannot write the recording\n", run.options.record.c_str());
                run.exitCode = 1;
            }
        }
    });
    SimHooks().beforeStep.push_back([](SimRun& run) {
        Watch& w = W();
        if (w.pilot) {
            w.pilot->Tick(run.world);
            // Writes a line only when the stick has moved: a position held for 100 frames gives
            // one line, and it stands until the next.
            if (w.record && (w.pilot->stickH() != w.recH || w.pilot->stickV() != w.recV)) {
                w.recH = w.pilot->stickH();
                w.recV = w.pilot->stickV();
                Json line = {{"t", run.world.time()}, {"joystick", {w.recH, w.recV}}};
                w.record << line.dump() << "\n";
            }
        }
        // Taken after the autopilot's tick, so its cost stays out of the frame time.
        w.frameStart = Clock::now();
    });
    SimHooks().afterStep.push_back([](SimRun& run) {
        Watch& w = W();
        // Read before Observe and the sampling, so that watching the match does not count as frame
        // time either.
        if (run.options.bench) w.frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - w.frameStart).count());
        Observe(run.world);
        if (run.world.time() >= w.nextSample) {
            GameProgress* gp = GameProgress::Instance.get();
            w.timeline.samples.push_back({run.world.time(), gp ? Bar(gp->playerSlider) : 0.0f, gp ? Bar(gp->enemySlider) : 0.0f});
            // Counts from the actual time, not the planned one, so samples are at least half a
            // second apart. With steps of 0.3 s they fall at 0.3, 0.9 and 1.5.
            w.nextSample = run.world.time() + 0.5;
        }
        auto now = Clock::now();
        // Limited by real time, not game time, so a fast run does not flood the output.
        if (run.options.progress && now - w.lastLine > std::chrono::milliseconds(300)) {
            std::printf("%s\n", ProgressLine(run.world).c_str());
            std::fflush(stdout);
            w.lastLine = now;
        }
        // An outcome at 120 s ends the run at the first step that reaches 123 s.
        if (run.options.untilOutcome && w.outcomeAt >= 0 && run.world.time() >= w.outcomeAt + 3) run.stop = true;
    });
    SimHooks().atEnd.push_back([](SimRun& run) {
        Watch& w = W();
        if (!run.options.report.empty()) {
            std::ofstream out(run.options.report, std::ios::trunc);
            out << RenderReportSvg(w.timeline);
            out.close();
            if (!out) {
                std::fprintf(stderr, "stonewood sim: %s: cannot write the report\n", run.options.report.c_str());
                run.exitCode = 1;
            }
        }
        // Without the check for an empty list, v.size() - 1 in pct would wrap around.
        if (run.options.bench && !w.frameUs.empty()) {
            double wall = std::chrono::duration<double>(Clock::now() - w.started).count();
            auto v = w.frameUs;
            std::sort(v.begin(), v.end());
            // Rounds the rank down: of 10 sorted frames, p50 takes index 4 and both p90 and p99
            // take index 8, while the maximum is index 9.
            auto pct = [&](double p) { return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1)))]; };
            char buf[256];
            std::snprintf(buf, sizeof buf, "bench: real-time factor %.0fx; frame time us p50 %.1f  p90 %.1f  p99 %.1f  max %.1f",
                          run.world.time() / std::max(wall, 1e-9), pct(0.5), pct(0.9), pct(0.99), v.back());
            run.summary.push_back(buf);
        }
        run.summary.push_back(ProgressLine(run.world));
        // Rounds to a tenth of a second: 83.27 becomes 83.3.
        run.summary.push_back("outcome: " + w.outcome + (w.outcomeAt >= 0 ? " at " + FormatNumber(std::round(w.outcomeAt * 10) / 10) + " s" : ""));
        if (w.record.is_open()) {
            w.record.close();
            if (!w.record) {  // a full disk shows only here, when the last of it is written
                std::fprintf(stderr, "stonewood sim: %s: the recording could not be written\n", run.options.record.c_str());
                run.exitCode = 1;
            }
        }
        // Only after the summary, whose progress line still asks the autopilot for its activity.
        // Otherwise the static state would hold it until the program exits.
        w.pilot.reset();
    });
    return true;
}();

}  // namespace
