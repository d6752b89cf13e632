#include "app/editing/LiveReload.h"

#include <algorithm>
#include <cstdio>

#include "app/match/MatchSession.h"
#include "engine/data/GameData.h"
#include "engine/data/LevelLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/World.h"

namespace fs = std::filesystem;

namespace {

// The template files of the data folder, each one that the loader's rules let it read; those that
// lead out of the folder are an error line each.
std::vector<std::string> TemplateFiles(GameData& data, std::vector<std::string>& errors) {
    std::vector<std::string> files;
    std::string why;
    if (!data.Resolve("templates", why)) {
        errors.push_back(data.DisplayName("templates") + ": " + why);
        return files;
    }
    const fs::path dir = data.root() / "templates";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        const std::string rel = "templates/" + it->path().lexically_relative(dir).generic_string();
        auto resolved = data.Resolve(rel, why);
        if (!resolved) errors.push_back(data.DisplayName(rel) + ": " + why);
        else files.push_back(resolved->lexically_normal().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

LiveReload::LiveReload(World& world, std::shared_ptr<GameData> data, std::string sceneFile)
    : m_world(world), m_data(std::move(data)), m_sceneFile(std::move(sceneFile)), m_seen(Snapshot()), m_lastLook(std::chrono::steady_clock::now()) {}

bool LiveReload::Reload() {
    bool ok = CheckAndLoad();
    std::fprintf(stderr, "%s\n", ResultLine(ok).c_str());
    std::fflush(stderr);
    return ok;
}

std::string LiveReload::ResultLine(bool ok) const {
    if (ok) return "reload: " + m_world.sceneName + " reloaded from " + m_loadedPath + " (reload " + std::to_string(m_reloads) + ")";
    std::string line = "reload: not reloaded, the running level stays: " + std::to_string(m_errors.size()) +
                       (m_errors.size() == 1 ? " error" : " errors");
    if (!m_errors.empty()) line += "; the first: " + m_errors.front();
    return line;
}

bool LiveReload::CheckAndLoad() {
    m_errors.clear();
    // A fresh copy of the game data: the old one keeps the templates and assets it read once.
    auto fresh = std::make_shared<GameData>(m_data->root(), m_data->displayRoot());
    const std::string name = m_world.sceneName;
    const bool fromFile = !m_sceneFile.empty() && name == fs::path(m_sceneFile).stem().string();
    std::string path = m_sceneFile;
    if (!fromFile) {
        for (const std::string& e : fresh->BuildListErrors()) m_errors.push_back(e);
        if (fresh->BuildIndex(name) < 0) {
            m_errors.push_back(fresh->DisplayName("build.json") + ": the running scene \"" + name + "\" is no longer listed");
            return false;
        }
        // Under the same rules as the start-up's load: a link that leads out of the folder is
        // refused here too, not read first and refused by the load after.
        const std::string rel = "scenes/" + name + ".json";
        std::string why;
        auto resolved = fresh->Resolve(rel, why);
        if (!resolved) {
            m_errors.push_back(fresh->DisplayName(rel) + ": " + why);
            return false;
        }
        path = resolved->lexically_normal().string();
    }
    for (const std::string& e : fresh->AssetErrors()) m_errors.push_back(e);
    // Every file is read with a bound: a pipe or device in a file's place, or a huge file, is an
    // error line rather than a frozen window.
    for (const std::string& e : LevelLoader::CheckFile(*fresh, path)) m_errors.push_back(e);
    // Every template, not only those the scene places: the running level makes others later
    // (troops, pop-ups), and a scene's error only says that its template does not load.
    for (const std::string& t : TemplateFiles(*fresh, m_errors))
        for (const std::string& e : LevelLoader::CheckFile(*fresh, t)) m_errors.push_back(e);
    if (!m_errors.empty()) return false;

    // Installed as a match installs its data at the start.
    MatchSession::InstallGameData(m_world, fresh, m_sceneFile);
    bool loaded = fromFile ? SceneManager::LoadFile(m_world, *fresh, path) : SceneManager::LoadNow(m_world, *fresh, name);
    if (!loaded) {
        // Checked and still not loaded: the loader has said why on stderr; the old data stays.
        MatchSession::InstallGameData(m_world, m_data, m_sceneFile);
        m_errors.push_back(path + ": the scene did not load (see the terminal); the running level stays");
        return false;
    }
    m_retired.push_back(std::move(m_data));
    m_data = fresh;
    ++m_reloads;
    m_loadedPath = fs::absolute(path).lexically_normal().string();
    return true;
}

std::map<std::string, LiveReload::Stamp> LiveReload::Snapshot() const {
    std::map<std::string, Stamp> files;
    std::error_code ec;
    auto note = [&files](const fs::path& p) {
        std::error_code e;
        auto time = fs::last_write_time(p, e);
        if (e) return;
        auto size = fs::file_size(p, e);
        if (!e) files[p.string()] = {time, size};
    };
    for (auto it = fs::recursive_directory_iterator(m_data->root(), fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") note(it->path());
    if (!m_sceneFile.empty()) note(m_sceneFile);
    return files;
}

bool LiveReload::FilesChanged() {
    auto now = Snapshot();
    bool changed = now != m_seen;
    m_seen = std::move(now);
    return changed;
}

bool LiveReload::ReloadIfChanged() {
    auto now = std::chrono::steady_clock::now();
    if (now - m_lastLook < std::chrono::milliseconds(500)) return false;
    m_lastLook = now;
    if (!FilesChanged()) return false;
    Reload();
    return true;
}
