#include "app/viewer/PlayCommand.h"

#include <cstdio>

#include "app/autopilot/Autopilot.h"
#include "app/cli/Cli.h"
#include "app/cli/CommandLineRules.h"
#include "app/editing/LiveReload.h"
#include "app/match/MatchSession.h"
#include "app/viewer/PlaySetup.h"
#include "app/sim/Sim.h"
#include "app/viewer/ScriptedPlay.h"
#include "app/viewer/Viewer.h"
#include "engine/scene/World.h"

namespace {

// The flags given that only the window acts on, as "--frames, --tap".
std::string WindowOnlyFlags(const PlayOptions& o) {
    std::string list;
    auto add = [&list](bool given, const char* flag) {
        if (given) list += (list.empty() ? "" : ", ") + std::string(flag);
    };
    add(o.portrait, "--portrait");
    add(!o.size.empty(), "--size");
    add(o.debug, "--debug");
    add(o.watch, "--watch");
    add(o.frames != 0, "--frames");
    add(!o.screenshot.empty(), "--screenshot");
    add(!o.taps.empty(), "--tap");
    add(!o.layout.empty(), "--layout");
    add(!o.record.empty(), "--record");
    return list;
}

int PlayBad(const std::string& message) {
    std::fprintf(stderr, "stonewood play: %s\n", message.c_str());
    return 2;
}

}  // namespace

int PlayInWindow(const PlayOptions& o) {
    std::string why;
    if (!ViewerAvailable(why)) {
        // No window here: run the headless demo instead, so `make play` always plays something.
        SimOptions sim;
        sim.level = o.scene.empty() ? (o.level.empty() ? "000" : o.level) : "";
        sim.scene = o.scene;
        sim.dataDir = o.dataDir;
        sim.gameData = o.gameData;
        // What the headless run can do as the window would: the seed, the script, the dump.
        sim.seed = o.seed;
        sim.input = o.input;
        sim.dump = o.dump;
        sim.autopilot = o.input.empty();
        sim.progress = true;
        sim.untilOutcome = true;
        sim.seconds = kUntilOutcomeCap;
        std::printf("stonewood: %s; running a headless demo match of %s %s instead\n", why.c_str(),
                    o.scene.empty() ? ("level " + sim.level).c_str() : o.scene.c_str(),
                    sim.autopilot ? "with the autopilot" : ("played by " + o.input).c_str());
        std::string ignored = WindowOnlyFlags(o);
        if (!ignored.empty()) std::printf("stonewood: without a window %s %s ignored\n", ignored.c_str(), ignored.find(',') == std::string::npos ? "is" : "are");
        return RunSim(sim);
    }

    ViewerOptions vo;
    // Checked by the command line already (RefusePlayOptions); read here with the same rules.
    for (auto& t : o.taps) {
        ViewerOptions::Tap tap{};
        if (!ParseTap(t, tap.frame, tap.x, tap.y)) return PlayBad("--tap " + t + ": expected FRAME,X,Y");
        vo.taps.push_back(tap);
    }
    if (!o.size.empty() && !ParseWindowSize(o.size, vo.width, vo.height))
        return PlayBad("--size " + o.size + ": expected WIDTHxHEIGHT, each from 200 to 8192, for example 1024x768");
    if (!o.input.empty()) {
        vo.script = std::make_shared<ScriptedPlay>();
        if (!vo.script->Load(o.input)) return 2;
    }
    // Set up as the headless run sets up its match, so that both play the same game.
    MatchSession session(PlaySetup(o));
    World& world = session.world();
    if (!session.Load()) return 2;

    vo.portrait = o.portrait;
    vo.debug = o.debug;
    vo.frames = o.frames;
    vo.screenshot = o.screenshot;
    vo.record = o.record;
    vo.layout = o.layout;
    vo.services = session.services();
    LiveReload reload(world, session.data(), o.scene);
    vo.reload = &reload;
    vo.watch = o.watch;
    // The pause menu's Restart: the scene that is playing, at once, from where it came (its file
    // for --scene) and with the data of the last live reload.
    vo.restart = [&world] {
        if (world.sceneLoader) world.sceneLoader(world, world.sceneName);
    };
    std::unique_ptr<Autopilot> pilot = o.autopilot ? std::make_unique<Autopilot>() : nullptr;
    int rc = RunViewer(world, vo, [&world, &pilot](float dt) {
        if (pilot) pilot->Tick(world);
        world.Step(dt);
    });
    if (!session.Finish()) return 1;
    if (vo.script) {
        std::string summary = vo.script->Summary();
        if (!summary.empty()) std::printf("%s\n", summary.c_str());
        if (rc == 0 && vo.script->failed()) rc = 1;
    }
    return rc;
}
