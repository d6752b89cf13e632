#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "engine/scene/World.h"

// The preferences store: int and string values under string keys, kept in prefs.json in the
// user data dir. A change marks it dirty; at the end of a frame a dirty store is written to a
// temporary file, flushed and renamed over the old one, so a crash never leaves a broken file.
// Two runs may share the folder: a save holds a lock (prefs.json.lock beside the file), reads the
// file again and changes only the keys this run changed since its last save, so the other run's
// changes survive (and this store sees them from then on). Without Open() it lives in memory
// only (tests).
class PrefsStore : public WorldSystem {
public:
    using Value = std::variant<int, std::string>;

    // A file above this is set aside like a damaged one (the store holds a few dozen values).
    static constexpr size_t kMaxFileSize = 1 << 20;
    // Reads the file if there is one. A damaged or oversized file is kept aside as
    // "prefs.json.corrupt-<time>" with a warning, and the store starts empty. One that cannot be
    // reached (no permission, not a regular file) is left alone with a warning, and nothing is
    // saved this run (saving would replace it).
    void Open(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return m_file; }

    bool HasKey(const std::string& key) const { return m_values.count(key) != 0; }
    // A missing key, or one holding the other kind of value, reads as the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    bool dirty() const { return m_dirty; }
    // Writes now when dirty (and a file is open). Returns false when the write failed.
    bool Save();
    const std::map<std::string, Value>& Values() const { return m_values; }

    void EndOfFrame() override { Save(); }

private:
    void Set(const std::string& key, Value v);
    std::filesystem::path m_file;
    std::map<std::string, Value> m_values;
    // What this run changed since its last save: a value, or none for a deleted key. DeleteAll
    // clears the file's keys too.
    std::map<std::string, std::optional<Value>> m_changes;
    bool m_clearAll = false;
    bool m_dirty = false;
    bool m_saveFailing = false;  // the last save failed and said so; the next success says so too
};

// Game code's view of the current world's store.
namespace Prefs {
PrefsStore* Store();
bool HasKey(const std::string& key);
int GetInt(const std::string& key, int defaultValue = 0);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetInt(const std::string& key, int value);
void SetString(const std::string& key, const std::string& value);
void DeleteKey(const std::string& key);
void Save();
}  // namespace Prefs
