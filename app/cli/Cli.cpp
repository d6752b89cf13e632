/*
 * Turns the command line into one run of the program and its exit code. Each subcommand's options
 * are bound to a struct or variable that lives in RunCli; the parse fills them, two further checks
 * may refuse the values, and then one runner gets them. A refusal goes to stderr and ends with 2
 * before a runner starts. Checking files and printing the schema are done here, while the
 * simulation, the balance run and the window are only called, the window through a handler that
 * may be empty.
 */
#include "app/cli/Cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/balance/Balance.h"
#include "app/cli/CommandLineRules.h"
#include "app/cli/Suggest.h"
#include "app/editing/LevelWarnings.h"
#include "app/match/Paths.h"
#include "app/sim/Sim.h"
#include "engine/core/Format.h"
#include "engine/data/GameData.h"
#include "engine/data/LevelLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/data/Schema.h"
#include "engine/scene/World.h"

// The handler is a local static, made on the first call, so other code can install a window even
// while globals are still being set up. Callers get a reference: assigning to it installs the
// window, and an empty function means there is none, which Play tests for.
std::function<int(const PlayOptions&)>& PlayHandler() {
    static std::function<int(const PlayOptions&)> handler;
    return handler;
}

// The warnings of a scene file that loads: built in a world of its own, out of sight.
static std::vector<std::string> SceneWarnings(GameData& data, const std::string& file) {
    // The whole text is kept because it is used twice: parsed into doc for the warnings and loaded
    // into the world. Binary mode leaves the line ends as they are in the file on every platform.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    Json doc;
    std::string err;
    // Validate also takes files that are no scenes. Without a top-level "objects" there is nothing
    // to build, so such a file gets no warnings.
    if (!ParseLevelJson(ss.str(), doc, err) || !doc.is_object() || !doc.contains("objects")) return {};
    World world;
    // shared_from_this needs data to be owned by a shared_ptr already, as it is in Validate; on a
    // plain GameData it would throw std::bad_weak_ptr.
    SceneManager::Install(world, data.shared_from_this());
    if (!LevelLoader::LoadScene(world, data, ss.str(), file).ok()) return {};
    return LevelWarnings(world, doc, file);
}

// Checks the files against one shared GameData and goes on after a bad one, so a single call
// reports them all. Errors decide the exit code, warnings do not: of three files, one with errors
// and one with warnings, the lines of both are printed, then "1 of 3 files with errors", and the
// result is 2. Without the bad file it is "2 files ok, 1 with warnings" and 0.
static int Validate(const std::vector<std::string>& files, const std::string& gameData) {
    GameDataLocation where = FindGameData(gameData);
    auto data = std::make_shared<GameData>(where.dir, where.display);
    size_t bad = 0, warned = 0;
    for (auto& f : files) {
        auto errors = LevelLoader::CheckFile(*data, f);
        for (auto& e : errors) std::fprintf(stderr, "%s\n", EscapeText(e).c_str());
        if (!errors.empty()) ++bad;
        // Warnings come from a world built from the file, so they wait until it has no errors. A
        // file therefore counts as bad or as warned, not both.
        if (!errors.empty()) continue;
        auto warnings = SceneWarnings(*data, f);
        for (auto& w : warnings) std::fprintf(stderr, "%s\n", EscapeText(w).c_str());
        if (!warnings.empty()) ++warned;
    }
    if (bad) {
        std::fprintf(stderr, "%zu of %zu file%s with errors\n", bad, files.size(), files.size() == 1 ? "" : "s");
        return 2;
    }
    if (warned)
        std::printf("%zu file%s ok, %zu with warnings\n", files.size(), files.size() == 1 ? "" : "s", warned);
    else
        std::printf("%zu file%s ok\n", files.size(), files.size() == 1 ? "" : "s");
    return 0;
}

// The schema from the registry alone, or with the asset and template names of a data folder.
static int PrintSchema(const std::string& gameData) {
    // Without a folder no GameData is made, so this form does not depend on finding the game's
    // data.
    if (gameData.empty()) {
        std::printf("%s\n", LevelSchema().dump(2).c_str());
        return 0;
    }
    GameDataLocation where = FindGameData(gameData);
    // With an error_code the test gives false for a path that is missing or can't be examined,
    // where the plain overload could throw.
    std::error_code ec;
    if (!std::filesystem::is_directory(where.dir, ec)) {
        std::fprintf(stderr, "stonewood: schema --game-data: \"%s\" is no folder\n", gameData.c_str());
        return 2;
    }
    auto data = std::make_shared<GameData>(where.dir, where.display);
    SchemaNames names = SchemaNamesOf(*data);
    // Asset errors end the command before anything goes to stdout, so a redirected schema is not
    // written from a broken asset list.
    if (!data->AssetErrors().empty()) {
        for (auto& e : data->AssetErrors()) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    std::printf("%s\n", LevelSchema(&names).dump(2).c_str());
    return 0;
}

// Hands the options to the window if one is installed and passes its exit code on. Without one the
// result is 1, not 2, since the command line itself was good.
static int Play(const PlayOptions& o) {
    if (PlayHandler()) return PlayHandler()(o);
    std::fprintf(stderr,
                 "stonewood: the game window is not part of this build; for a headless run try "
                 "`stonewood sim --level %s`\n",
                 o.level.empty() ? "000" : o.level.c_str());
    return 1;
}

int RunCli(int argc, char** argv) {
    CLI::App app{"Stonewood: a builder-battler. Gather, build, hire, and hold your base."};
    app.set_version_flag("--version", std::string("stonewood ") + STONEWOOD_VERSION);
    // Zero is allowed so that the bare program name still parses; the dispatch at the end then
    // falls through to Play.
    app.require_subcommand(0, 1);

    // `stonewood` alone is `stonewood play`.
    PlayOptions play;
    // Called for the program itself and for the play subcommand. Both bind to the same struct, so
    // `stonewood --level 001` and `stonewood play --level 001` fill the same field, and an option
    // added here is known in both forms. The parser writes through these references later, so play
    // must outlive the parse.
    auto addPlayOptions = [&play](CLI::App* a) {
        a->add_option("--level", play.level, "Start straight in this level (a scene of data/build.json)");
        a->add_option("--data-dir", play.dataDir, "User data folder (default $XDG_DATA_HOME/stonewood)");
        a->add_option("--game-data", play.gameData, "The game's data folder (default: data/)");
        a->add_option("--scene", play.scene, "Start in this scene file instead");
        a->add_flag("--portrait", play.portrait, "A phone-shaped 720x1280 window");
        a->add_flag("--watch", play.watch, "Reload the level when a scene, template or asset file is saved (F5 reloads at any time)");
        a->add_flag("--debug", play.debug, "Open the debug overlay and inspector (F1) from the start");
        a->add_option("--size", play.size, "WIDTHxHEIGHT: a window of this size, for example 1024x768");
        a->add_option("--frames", play.frames, "Quit after this many frames (and print frame times)");
        a->add_option("--screenshot", play.screenshot, "Save a PNG of the last frame (with --frames)");
        // A vector, so several taps can be given. Each stays text here; RefusePlayOptions checks
        // its form after the parse.
        a->add_option("--tap", play.taps, "FRAME,X,Y: press the window at X,Y (0 to 1) in that frame");
        a->add_option("--record", play.record, "Write the session's input as a script that sim --input replays");
        a->add_option("--input", play.input, "Play this input script (as sim --input), at a fixed frame time")->check(CLI::ExistingFile);
        a->add_option("--dump", play.dump, "Write the final state as JSON to this file (as sim --dump)");
        a->add_option("--layout", play.layout, "Write what the last frame drew (screen rectangles, kinds, texts) as JSON");
        a->add_option("--seed", play.seed, "Random seed (default 1)");
        a->add_flag("--autopilot", play.autopilot, "The scripted player plays (as sim --autopilot); the stick still steers too");
    };
    addPlayOptions(&app);
    CLI::App* playCmd = app.add_subcommand("play", "Play in a window, from the start-up scene or a level");
    addPlayOptions(playCmd);

    SimOptions sim;
    CLI::App* simCmd = app.add_subcommand("sim", "Run a level headless at a fixed frame time");
    auto* level = simCmd->add_option("--level", sim.level, "Scene of data/build.json to run, by name");
    auto* scene = simCmd->add_option("--scene", sim.scene, "Scene file to run")->check(CLI::ExistingFile);
    // Giving both is a parse error, so the run never has to choose between a level and a scene
    // file.
    level->excludes(scene);
    // Ranges are checked by the run itself, with plainer messages than the parser's.
    simCmd->add_option("--fps", sim.fps, "Frames per second (default 60)");
    simCmd->add_option("--seconds", sim.seconds, "Game time to run (default 10; with --until-outcome up to one game hour)");
    simCmd->add_option("--seed", sim.seed, "Random seed (default 1)");
    simCmd->add_option("--data-dir", sim.dataDir, "User data folder (preferences, event log)");
    simCmd->add_option("--game-data", sim.gameData, "The game's data folder (default: data/)");
    simCmd->add_option("--dump", sim.dump, "Write the final state as JSON to this file");
    simCmd->add_option("--dump-every", sim.dumpEvery, "With --dump: one state per line every S seconds");
    simCmd->add_option("--input", sim.input, "Input script (JSON lines: joystick, key, call, click)")
        ->check(CLI::ExistingFile);
    simCmd->add_option("--events", sim.events, "Write service calls and game log lines to this file");
    simCmd->add_flag("--autopilot", sim.autopilot, "A scripted player gathers, builds, buys and fights");
    simCmd->add_option("--report", sim.report, "Draw both progress bars over time as an SVG file");
    simCmd->add_option("--record", sim.record, "Write the run's input as a script that --input replays");
    simCmd->add_flag("--until-outcome", sim.untilOutcome, "Stop three seconds after the match is won or lost");
    simCmd->add_flag("--progress", sim.progress, "Print a progress line every 10 game seconds and at every stage, destruction and the outcome");
    simCmd->add_flag("--bench", sim.bench, "Print the real-time factor and frame-time percentiles");
    simCmd->add_option("--result", sim.result, "Write the match's figures as one JSON object (what balance counts)");

    BalanceOptions balance;
    CLI::App* balanceCmd = app.add_subcommand("balance", "Play many headless matches of a level on all cores and count the outcomes");
    auto* balanceLevel = balanceCmd->add_option("--level", balance.level, "Scene of data/build.json to play, by name");
    auto* balanceScene = balanceCmd->add_option("--scene", balance.scene, "Scene file to play")->check(CLI::ExistingFile);
    balanceLevel->excludes(balanceScene);
    balanceCmd->add_option("--seeds", balance.seeds, "Seeds to play: A-B, a seed, or a list of them (default 1-500)");
    auto* withPilot = balanceCmd->add_flag("--autopilot", balance.autopilot, "The scripted player plays");
    // Only takes up the flag: the choice rests on balance.autopilot, which is off by default.
    // Declaring --idle lets a script spell the default out, and makes the parser reject it
    // together with --autopilot.
    bool idle = false;
    balanceCmd->add_flag("--idle", idle, "The player stays idle (the default)")->excludes(withPilot);
    balanceCmd->add_option("--seconds", balance.seconds, "Game time per match (default: until the outcome, up to one game hour)");
    balanceCmd->add_option("--jobs", balance.jobs, "Matches at a time (default: one per core)");
    balanceCmd->add_option("--csv", balance.csv, "Write one line per seed to this file");
    balanceCmd->add_option("--report", balance.report, "Draw the outcome times as a histogram in this SVG file");
    balanceCmd->add_option("--game-data", balance.gameData, "The game's data folder (default: data/)");
    // No ExistingFile check here, unlike --scene, because the value may also be a level name.
    balanceCmd->add_option("--compare", balance.compare,
                           "A baseline to compare with: a level name, a scene file, or the CSV of an earlier run (--csv)");
    balanceCmd->add_option("--worker-seconds", balance.workerSeconds,
                           "Wall-clock seconds a match may take before it counts as \"timeout\" (default 120)");
    balanceCmd->add_option("--worker-memory", balance.workerMemoryMiB,
                           "MiB of memory a match may use before it counts as \"crashed\" (default: 3/4 of the memory over the jobs, "
                           "at most 2048)");

    std::vector<std::string> files;
    std::string validateData;
    CLI::App* validateCmd = app.add_subcommand("validate", "Check scene and template files; exit 2 on any error");
    // required() makes a bare `validate` a parse error, so Validate gets at least one file.
    validateCmd->add_option("FILE", files, "Scene, template, build.json or assets.json files")->required();
    validateCmd->add_option("--game-data", validateData, "The data folder their templates and assets come from");

    CLI::App* schemaCmd = app.add_subcommand("schema", "Print the JSON Schema of the level format");
    // Stays empty when the option is absent, by which PrintSchema picks the schema without names.
    // An empty value typed by the user is not taken for that: RefuseCommandLine turns it away
    // first.
    std::string schemaData;
    schemaCmd->add_option("--game-data", schemaData, "Also list this data folder's asset and template names");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError& e) {
        // ExtrasError derives from ParseError, so this handler has to stand before the general one
        // or it would not be reached. An empty hint means there was nothing to name, and the
        // parser's own message is printed instead.
        std::string hint = UnknownArgumentsMessage(app);
        if (hint.empty()) return app.exit(e) == 0 ? 0 : 2;
        std::fprintf(stderr, "%s", hint.c_str());
        return 2;
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here as exceptions too: exit prints their text and returns
        // 0, which is kept. The parser's other codes all become 2, the code for bad input.
        int rc = app.exit(e);
        return rc == 0 ? 0 : 2;
    }
    // Runs on the raw arguments, and only after the parse, so unknown options and missing values
    // have already been reported with the parser's messages.
    if (std::string refused = RefuseCommandLine(argc, argv); !refused.empty()) {
        std::fprintf(stderr, "stonewood: %s\n", refused.c_str());
        return 2;
    }
    // A subcommand converts to true when it was given. None of these four means play, by name or
    // bare, and only then do the window options matter.
    if (!*simCmd && !*balanceCmd && !*validateCmd && !*schemaCmd) {
        if (std::string refused = RefusePlayOptions(play); !refused.empty()) {
            std::fprintf(stderr, "stonewood: %s\n", refused.c_str());
            return 2;
        }
    }
    if (*simCmd) {
        // The count tells whether --seconds was typed, which the value can't: `--until-outcome
        // --seconds 10` must stop at 10 although 10 is also the default. With --until-outcome
        // alone the limit rises to kUntilOutcomeCap.
        if (sim.untilOutcome && simCmd->count("--seconds") == 0) sim.seconds = kUntilOutcomeCap;
        return RunSim(sim);
    }
    // At most one subcommand was parsed, so the order of these tests doesn't matter. A new
    // subcommand needs a line here and in the play check above, or it would start the game.
    if (*balanceCmd) return RunBalance(balance);
    if (*validateCmd) return Validate(files, validateData);
    if (*schemaCmd) return PrintSchema(schemaData);
    return Play(play);
}
