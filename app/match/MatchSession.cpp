/*
 * Carries a match from its setup to its final state dump. The constructor prepares the world, Load
 * brings in the scene and opens the dump, AfterFrame adds lines as game time passes, and Finish
 * writes what is left. The dump stream and the two dump times are shared by the last three.
 */
#include "app/match/MatchSession.h"

#include <cstdio>

#include "app/match/Paths.h"
#include "app/match/SceneFile.h"
#include "engine/data/GameData.h"
#include "engine/data/LevelLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/data/StateDump.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/services/Services.h"

namespace {

std::shared_ptr<GameData> SessionData(const MatchSetup& s) {
    if (s.data) return s.data;
    GameDataLocation where = FindGameData(s.gameData);
    return std::make_shared<GameData>(where.dir, where.display);
}

}  // namespace

// Members are initialised in the order they are declared, so m_setup is filled before the data and
// the user folder are worked out from it.
MatchSession::MatchSession(MatchSetup setup)
    : m_setup(std::move(setup)),
      m_data(SessionData(m_setup)),
      m_userDir(m_setup.userFolder ? FindUserDataDir(m_setup.dataDir) : std::filesystem::path()) {
    m_world.random.Seed(m_setup.seed);
    if (m_setup.userFolder) {
        if (auto* prefs = m_world.GetSystem<PrefsStore>()) prefs->Open(m_userDir / "prefs.json");
        m_services = InstallDefaultServices(m_world, m_userDir);
    }
    InstallGameData(m_world, m_data, m_setup.scene);
}

void MatchSession::InstallGameData(World& world, std::shared_ptr<GameData> data, const std::string& sceneFile) {
    SceneManager::Install(world, data);
    if (!sceneFile.empty()) InstallSceneFile(world, data, sceneFile);
}

// Returns false every time, so that a caller can report and fail in one statement.
bool MatchSession::Fail(const std::string& message) const {
    std::fprintf(stderr, "stonewood %s: %s\n", m_setup.command.c_str(), message.c_str());
    return false;
}

bool MatchSession::Load() {
    bool loaded = m_setup.scene.empty() ? SceneManager::LoadNow(m_world, *m_data, m_setup.level)
                                        : SceneManager::LoadFile(m_world, *m_data, m_setup.scene);
    if (!loaded) return false;
    if (!m_setup.dump.empty()) {
        m_dump.open(m_setup.dump, std::ios::binary | std::ios::trunc);
        if (!m_dump) return Fail(m_setup.dump + ": cannot write the dump file");
    }
    // The first line falls due after one full interval, not at the start.
    m_nextDump = m_setup.dumpEvery;
    return true;
}

std::vector<std::string> MatchSession::LoadText(const std::string& text, const std::string& file, const std::string& name) {
    m_world.sceneName = name;
    return LevelLoader::LoadScene(m_world, *m_data, text, file).errors;
}

void MatchSession::AfterFrame() {
    // The small margin lets a clock that rounding left at 0.9999999999 count as 1.
    if (!(m_setup.dumpEvery > 0) || !m_dump.is_open() || m_world.time() + 1e-9 < m_nextDump) return;
    // A long frame writes one line, however many it passed: with an interval of 1, a jump to 3.2
    // moves the next one to 4.
    m_dump << StateDump::World(m_world).dump() << "\n";
    m_lastDumpTime = m_world.time();
    while (m_nextDump <= m_world.time() + 1e-9) m_nextDump += m_setup.dumpEvery;
}

bool MatchSession::Finish() {
    if (auto* prefs = m_world.GetSystem<PrefsStore>()) prefs->Save();
    if (!m_dump.is_open()) return true;
    if (m_setup.dumpEvery > 0) {
        if (m_lastDumpTime != m_world.time()) m_dump << StateDump::World(m_world).dump() << "\n";
    } else {
        m_dump << StateDump::World(m_world).dump(2) << "\n";
    }
    // Buffered output can fail as late as this, so the stream is flushed before it is tested.
    m_dump.flush();
    if (!m_dump) {
        Fail(m_setup.dump + ": the dump could not be written");
        return false;
    }
    return true;
}
