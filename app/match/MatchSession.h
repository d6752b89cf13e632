#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/World.h"

class GameData;
struct DefaultServices;

// What a match is set up from.
struct MatchSetup {
    std::string gameData;              // --game-data: the data folder, found as FindGameData finds it
    std::shared_ptr<GameData> data;    // or the game data itself (tests, benchmarks); wins over gameData
    bool userFolder = true;            // false: no preferences file and no default services (tests)
    std::string dataDir;               // --data-dir: the user folder, found as FindUserDataDir finds it
    uint64_t seed = 1;
    std::string level;                 // the scene by its name in the build list
    std::string scene;                 // or a scene file (wins over level)
    std::string dump;                  // the state dump file; empty: none
    double dumpEvery = 0;              // above 0: one compact line every so many game seconds
    std::string command = "sim";       // names the command in messages: "stonewood sim: ..."
};

// One match, set up and torn down the same way wherever it is played: `sim` (and so the balance
// workers, which are sim processes), `play` in the window, the benchmarks and the test fixture.
// The setup, in this order:
//   1. the game data (a data folder, or the data given) and the user folder;
//   2. the world, seeded, so that everything made from here on draws the same numbers;
//   3. the preferences, opened from the user folder;
//   4. the default services, writing into the user folder (without one the world keeps the
//      recording services it starts with);
//   5. the game data installed as the world's, with the loader of the scene file (InstallGameData,
//      which a live reload calls again with fresh data);
//   6. Load(): the scene, then the dump file opened.
// Neither the services nor the game data reads the other when installed; both are in before the
// scene loads, so that its components find them when they wake. The dump file is opened after the
// load and before the first frame: a path that cannot be written fails before anything runs, and a
// scene that does not load leaves an earlier dump at that path as it was.
// The teardown, Finish(): the preferences saved, the final state dumped.
class MatchSession {
public:
    explicit MatchSession(MatchSetup setup);
    MatchSession(const MatchSession&) = delete;
    MatchSession& operator=(const MatchSession&) = delete;

    // Loads the scene and opens the dump file. False when either fails, the loader or this
    // saying why on stderr.
    bool Load();
    // A scene from JSON text instead (tests), named `name`: its load errors are returned, not
    // printed.
    std::vector<std::string> LoadText(const std::string& text, const std::string& file, const std::string& name);

    // After each frame that stepped: a compact dump line once one is due (dumpEvery).
    void AfterFrame();
    // The preferences saved and the final state written: pretty JSON, or with dumpEvery a last
    // compact line unless the last frame wrote one. False, saying so on stderr, when the dump
    // could not be written.
    bool Finish();

    World& world() { return m_world; }
    const std::shared_ptr<GameData>& data() const { return m_data; }
    const std::filesystem::path& userDir() const { return m_userDir; }
    const std::shared_ptr<DefaultServices>& services() const { return m_services; }  // null without a user folder
    const MatchSetup& setup() const { return m_setup; }

    // Makes `data` the world's game data and scene loader; for a scene opened from a file
    // (`sceneFile` not empty) a load of that scene again reads the same file.
    static void InstallGameData(World& world, std::shared_ptr<GameData> data, const std::string& sceneFile);

private:
    bool Fail(const std::string& message) const;

    MatchSetup m_setup;
    std::shared_ptr<GameData> m_data;  // before the world: templates in the scene point back at it
    std::filesystem::path m_userDir;
    World m_world;
    std::shared_ptr<DefaultServices> m_services;
    std::ofstream m_dump;
    double m_nextDump = 0;
    double m_lastDumpTime = -1;
};
