#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class World;
class GameData;

// Reloads the running scene and its templates from disk while the game runs, for a designer
// editing a level. Every file is checked first; a file with errors leaves the running level as
// it is and the errors (file, object, field) stay listed until the next good reload.
class LiveReload {
public:
    // `data` is the world's game data; `sceneFile` the file the scene was opened from, when it
    // was opened from a file rather than by name.
    LiveReload(World& world, std::shared_ptr<GameData> data, std::string sceneFile = "");

    // Reads the current scene, the templates and the assets afresh and, when all of them check
    // out, loads the scene again. False when something failed: see errors(). Either way one
    // line says so on stderr (ResultLine).
    bool Reload();
    // "reload: ..." for the last reload: what was reloaded, or how many errors and the first.
    std::string ResultLine(bool ok) const;
    const std::vector<std::string>& errors() const { return m_errors; }
    int reloads() const { return m_reloads; }  // good reloads so far

    // True when a file of the game data (or the scene file) was saved since the last call.
    bool FilesChanged();
    // Reloads when FilesChanged(), looking at the files at most twice a second (wall clock).
    // True when it reloaded (well or not).
    bool ReloadIfChanged();

private:
    bool CheckAndLoad();
    using Stamp = std::pair<std::filesystem::file_time_type, uintmax_t>;
    std::map<std::string, Stamp> Snapshot() const;

    World& m_world;
    std::shared_ptr<GameData> m_data;
    // Earlier data, kept: objects that survive loads may still make things from its templates.
    std::vector<std::shared_ptr<GameData>> m_retired;
    std::string m_sceneFile;
    std::vector<std::string> m_errors;
    int m_reloads = 0;
    std::string m_loadedPath;  // the scene file the last good reload read
    std::map<std::string, Stamp> m_seen;
    std::chrono::steady_clock::time_point m_lastLook;
};
