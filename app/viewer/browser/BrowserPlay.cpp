#include "app/viewer/browser/BrowserPlay.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "app/cli/Cli.h"
#include "app/replay/HeldStick.h"
#include "app/replay/InputScript.h"
#include "app/editing/LiveReload.h"
#include "app/viewer/PlaySetup.h"
#include "app/replay/WidgetInput.h"
#include "app/viewer/Viewer.h"
#include "engine/data/StateDump.h"
#include "engine/scene/World.h"

namespace {

// Everything the game in the page is made of. main returns while the game goes on, so none of
// it can live on main's stack: it is made once and lives as long as the page.
struct BrowserGame {
    std::unique_ptr<MatchSession> session;
    World& world() { return session->world(); }
    std::unique_ptr<LiveReload> reload;
    std::unique_ptr<Autopilot> pilot;
    HeldStick stick;  // a page's joystick line holds the stick, as in an input script
    InputHooks input = WidgetInputHooks(stick);
    ViewerOptions options;
    std::function<void(float)> step;
    BrowserViewer* viewer = nullptr;
};

// The one game of the page, for the functions the page calls.
BrowserGame* g_game = nullptr;

}  // namespace

extern "C" {

// The world's state as `sim --dump` writes it.
EMSCRIPTEN_KEEPALIVE const char* stonewood_dump() {
    static std::string text;
    text = g_game ? StateDump::World(g_game->world()).dump(2) + "\n" : std::string();
    return text.c_str();
}

// The last frame's screen layout as `play --layout` writes it.
EMSCRIPTEN_KEEPALIVE const char* stonewood_layout() {
    static std::string text;
    text = g_game && g_game->viewer ? g_game->viewer->Layout() : std::string();
    return text.c_str();
}

// Plays input lines at once, in the format of `sim --input` ({"t": 0, "click": "#id:Toggle"},
// {"t": 0, "joystick": [0, 1]}, ...). Returns "" or the errors, one a line.
EMSCRIPTEN_KEEPALIVE const char* stonewood_input(const char* lines) {
    static std::string result;
    result.clear();
    if (!g_game) return (result = "the game has not started").c_str();
    InputScript script;
    for (auto& e : script.Parse(lines ? lines : "", "input")) result += e + "\n";
    if (!result.empty()) return result.c_str();
    for (auto& e : script.events)
        if (std::string why = ApplyInput(g_game->world(), e, g_game->input); !why.empty()) result += why + "\n";
    return result.c_str();
}

// The page was hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void stonewood_set_hidden(int hidden) {
    if (g_game && g_game->viewer) g_game->viewer->SetHidden(hidden != 0);
}

}  // extern "C"

int PlayInBrowser(const PlayOptions& o) {
    if (g_game) return 1;  // one game a page
    auto game = std::make_unique<BrowserGame>();
    // Set up as the window and the headless run set up theirs. The page's game never ends, so
    // nothing calls Finish: the preferences are saved as they change.
    game->session = std::make_unique<MatchSession>(PlaySetup(o));
    World& world = game->world();
    if (!game->session->Load()) return 2;

    if (o.autopilot) game->pilot = std::make_unique<Autopilot>();
    game->step = [g = game.get()](float dt) {
        if (g->pilot) g->pilot->Tick(g->world());
        if (g->stick.held()) g->stick.Apply(g->world());
        g->world().Step(dt);
    };
    game->reload = std::make_unique<LiveReload>(world, game->session->data(), "");
    game->options.services = game->session->services();
    game->options.reload = game->reload.get();
    game->options.restart = [&world] {
        if (world.sceneLoader) world.sceneLoader(world, world.sceneName);
    };
    game->viewer = StartViewerInBrowser(world, game->options, game->step);
    if (!game->viewer) return 1;
    g_game = game.release();
    return 0;
}
