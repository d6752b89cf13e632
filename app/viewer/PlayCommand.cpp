#include "app/viewer/PlayCommand.h"

#include <cstdio>
#include <fstream>

#include "app/Cli.h"
#include "app/LiveReload.h"
#include "app/Paths.h"
#include "app/SceneFile.h"
#include "app/Sim.h"
#include "app/viewer/Viewer.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"

namespace {

// The flags given that only the window acts on, as "--frames, --tap".
std::string WindowOnlyFlags(const PlayOptions& o) {
    std::string list;
    auto add = [&list](bool given, const char* flag) {
        if (given) list += (list.empty() ? "" : ", ") + std::string(flag);
    };
    add(o.portrait, "--portrait");
    add(o.watch, "--watch");
    add(o.frames != 0, "--frames");
    add(!o.screenshot.empty(), "--screenshot");
    add(!o.taps.empty(), "--tap");
    add(!o.record.empty(), "--record");
    return list;
}

}  // namespace

int PlayInWindow(const PlayOptions& o) {
    std::string why;
    if (!ViewerAvailable(why)) {
        // No window here: run the headless demo instead, so `make play` always plays something.
        SimOptions sim;
        sim.level = o.scene.empty() ? (o.level.empty() ? "000" : o.level) : "";
        sim.scene = o.scene;
        std::printf("stonewood: %s; running a headless demo match of %s with the autopilot instead\n", why.c_str(),
                    o.scene.empty() ? ("level " + sim.level).c_str() : o.scene.c_str());
        std::string ignored = WindowOnlyFlags(o);
        if (!ignored.empty()) std::printf("stonewood: without a window %s %s ignored\n", ignored.c_str(), ignored.find(',') == std::string::npos ? "is" : "are");
        sim.dataDir = o.dataDir;
        sim.gameData = o.gameData;
        sim.autopilot = true;
        sim.progress = true;
        sim.untilOutcome = true;
        sim.seconds = kUntilOutcomeCap;
        return RunSim(sim);
    }

    GameDataLocation where = FindGameData(o.gameData);
    auto data = std::make_shared<GameData>(where.dir, where.display);
    std::filesystem::path userDir = FindUserDataDir(o.dataDir);

    World world;
    if (auto* prefs = world.GetSystem<PrefsStore>()) prefs->Open(userDir / "prefs.json");
    auto services = InstallDefaultServices(world, userDir);
    SceneManager::Install(world, data);
    if (!o.scene.empty()) InstallSceneFile(world, data, o.scene);
    std::string first = o.level.empty() ? "startup" : o.level;
    bool loaded = o.scene.empty() ? SceneManager::LoadNow(world, *data, first) : SceneManager::LoadFile(world, *data, o.scene);
    if (!loaded) return 2;

    ViewerOptions vo;
    vo.portrait = o.portrait;
    vo.frames = o.frames;
    vo.screenshot = o.screenshot;
    vo.record = o.record;
    vo.services = services;
    LiveReload reload(world, data, o.scene);
    vo.reload = &reload;
    vo.watch = o.watch;
    for (auto& t : o.taps) {
        ViewerOptions::Tap tap{};
        if (std::sscanf(t.c_str(), "%d,%f,%f", &tap.frame, &tap.x, &tap.y) != 3) {
            std::fprintf(stderr, "stonewood play: --tap %s: expected FRAME,X,Y\n", t.c_str());
            return 2;
        }
        vo.taps.push_back(tap);
    }
    int rc = RunViewer(world, vo, [&world](float dt) { world.Step(dt); });
    if (auto* prefs = world.GetSystem<PrefsStore>()) prefs->Save();
    return rc;
}
