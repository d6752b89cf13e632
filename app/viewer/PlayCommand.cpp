#include "app/viewer/PlayCommand.h"

#include <cstdio>
#include <fstream>

#include "app/Cli.h"
#include "app/Paths.h"
#include "app/Sim.h"
#include "app/viewer/ScriptedPlay.h"
#include "app/viewer/Viewer.h"
#include "engine/data/GameData.h"
#include "engine/data/SceneManager.h"
#include "engine/data/StateDump.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"

namespace {

int PlayBad(const std::string& message) {
    std::fprintf(stderr, "stonewood play: %s\n", message.c_str());
    return 2;
}

}  // namespace

int PlayInWindow(const PlayOptions& o) {
    std::string why;
    if (!ViewerAvailable(why)) {
        // No window here: run the headless demo instead, so `make play` always plays something.
        std::printf("stonewood: %s; running a headless demo match of level 000 instead\n", why.c_str());
        SimOptions sim;
        sim.level = o.level.empty() ? "000" : o.level;
        sim.seconds = 20 * 60;
        sim.dataDir = o.dataDir;
        sim.gameData = o.gameData;
        sim.autopilot = true;
        sim.progress = true;
        sim.untilOutcome = true;
        return RunSim(sim);
    }

    ViewerOptions vo;
    for (auto& t : o.taps) {
        ViewerOptions::Tap tap{};
        if (std::sscanf(t.c_str(), "%d,%f,%f", &tap.frame, &tap.x, &tap.y) != 3) return PlayBad("--tap " + t + ": expected FRAME,X,Y");
        vo.taps.push_back(tap);
    }
    if (!o.size.empty()) {
        char x = 0;
        if (std::sscanf(o.size.c_str(), "%d%c%d", &vo.width, &x, &vo.height) != 3 || x != 'x' || vo.width < 200 || vo.height < 200 ||
            vo.width > 8192 || vo.height > 8192)
            return PlayBad("--size " + o.size + ": expected WIDTHxHEIGHT, each from 200 to 8192, for example 1024x768");
    }
    if (!o.input.empty()) {
        vo.script = std::make_shared<ScriptedPlay>();
        if (!vo.script->Load(o.input)) return 2;
    }
    // Opened before the run, so that a path that cannot be written fails at once.
    std::ofstream dump;
    if (!o.dump.empty()) {
        dump.open(o.dump, std::ios::binary | std::ios::trunc);
        if (!dump) return PlayBad(o.dump + ": cannot write the dump file");
    }

    GameDataLocation where = FindGameData(o.gameData);
    auto data = std::make_shared<GameData>(where.dir, where.display);
    std::filesystem::path userDir = FindUserDataDir(o.dataDir);

    // Set up as the headless run sets up its world, so that both play the same game.
    World world;
    world.random.Seed(o.seed);
    if (auto* prefs = world.GetSystem<PrefsStore>()) prefs->Open(userDir / "prefs.json");
    SceneManager::Install(world, data);
    auto services = InstallDefaultServices(world, userDir);
    std::string first = o.level.empty() ? "startup" : o.level;
    bool loaded = o.scene.empty() ? SceneManager::LoadNow(world, *data, first) : SceneManager::LoadFile(world, *data, o.scene);
    if (!loaded) return 2;

    vo.portrait = o.portrait;
    vo.debug = o.debug;
    vo.frames = o.frames;
    vo.screenshot = o.screenshot;
    vo.record = o.record;
    vo.layout = o.layout;
    vo.services = services;
    // The pause menu's Restart: the scene that is playing, from its file, at once.
    vo.restart = [&world, data, scene = o.scene] {
        if (world.sceneBuildIndex >= 0) SceneManager::LoadNow(world, *data, world.sceneName);
        else if (!scene.empty()) SceneManager::LoadFile(world, *data, scene);
    };
    int rc = RunViewer(world, vo, [&world](float dt) { world.Step(dt); });
    if (auto* prefs = world.GetSystem<PrefsStore>()) prefs->Save();

    if (dump.is_open()) {
        dump << StateDump::World(world).dump(2) << "\n";
        dump.flush();
        if (!dump) {
            std::fprintf(stderr, "stonewood play: %s: the dump could not be written\n", o.dump.c_str());
            return 1;
        }
    }
    if (vo.script) {
        std::string summary = vo.script->Summary();
        if (!summary.empty()) std::printf("%s\n", summary.c_str());
        if (rc == 0 && vo.script->failed()) rc = 1;
    }
    return rc;
}
