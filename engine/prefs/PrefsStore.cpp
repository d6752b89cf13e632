#include "engine/prefs/PrefsStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/JsonReader.h"
#include "engine/reflect/FieldCodec.h"

namespace fs = std::filesystem;

// Every world gets a store; the application opens its file.
static const bool g_prefsRegistered = [] {
    World::RegisterSystemFactory(SystemOrder::Prefs, [](World&) { return std::make_unique<PrefsStore>(); });
    return true;
}();

namespace {

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Reads the store's file format: one JSON object of ints and strings.
bool Parse(const std::string& text, std::map<std::string, PrefsStore::Value>& out, std::string& why) {
    Json doc;
    try {
        doc = JsonReader::Parse(text, /*ignoreComments=*/false);
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    if (!doc.is_object()) {
        why = "not a JSON object";
        return false;
    }
    for (auto& [k, v] : doc.items()) {
        if (v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX)
            out[k] = static_cast<int>(v.get<long long>());
        else if (v.is_string())
            out[k] = v.get<std::string>();
        else {
            why = "value of \"" + k + "\" is neither an int nor a string";
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A save killed between creating its temporary file and the rename leaves "<file>.tmp-<pid>"
// behind. Those of processes that are gone are removed; a live writer's file is left alone.
void RemoveStaleTemporaries(const fs::path& file) {
    std::error_code ec;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string prefix = file.filename().string() + ".tmp-";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
}

}  // namespace

namespace {
enum class ReadResult { Missing, Read, Bad, Unreachable };

// Reads the whole file, if it is a regular file no larger than the store takes. `why` says what
// kept it from being read: Bad (too large) may be set aside, Unreachable (no permission, not a
// regular file, a read error) is left as it is.
ReadResult ReadPrefsFile(const fs::path& file, std::string& text, std::string& why) {
    // Without blocking: a named pipe in the file's place would wait for a writer in open().
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;  // (no folder yet, or a file in its place)
        why = std::strerror(errno);
        return ReadResult::Unreachable;
    }
    struct stat st {};
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = ReadResult::Unreachable;
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        result = ReadResult::Unreachable;
    } else if (st.st_size > static_cast<off_t>(PrefsStore::kMaxFileSize)) {
        why = "larger than " + std::to_string(PrefsStore::kMaxFileSize / 1024) + " KiB";
        result = ReadResult::Bad;
    } else {
        text.clear();
        char buf[16384];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                result = ReadResult::Unreachable;
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
            if (text.size() > PrefsStore::kMaxFileSize) {  // grew while being read
                why = "larger than " + std::to_string(PrefsStore::kMaxFileSize / 1024) + " KiB";
                result = ReadResult::Bad;
                break;
            }
        }
    }
    ::close(fd);
    return result;
}
// An exclusive lock on "<file>.lock" for as long as it lives, so that two runs saving into one
// folder take turns. Without a lock file (a folder that cannot be written) the save goes on
// unlocked and fails at its own write. A save holds the lock for a few milliseconds; one held
// for seconds belongs to a run that hangs, and is not waited on for good (the game would stop).
class SaveLock {
public:
    explicit SaveLock(const fs::path& file) {
        fs::path lock = file;
        lock += ".lock";
        m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0) return;
        constexpr int kTries = 400;  // 5 ms apart: two seconds
        for (int i = 0; i < kTries; ++i) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            ::usleep(5000);
        }
        Diag::Warn("preferences: " + lock.string() + " stays locked by another run; saving without waiting for it");
    }
    ~SaveLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

void PrefsStore::Open(const fs::path& file) {
    m_file = file;
    m_values.clear();
    m_changes.clear();
    m_clearAll = false;
    m_dirty = false;
    m_saveFailing = false;
    std::error_code ec;
    RemoveStaleTemporaries(file);
    std::string text, why;
    ReadResult r = ReadPrefsFile(file, text, why);
    if (r == ReadResult::Missing) return;
    if (r == ReadResult::Unreachable) {
        // Perhaps good progress behind a wrong permission: neither read nor replaced.
        Diag::Warn("preferences file " + file.string() + " cannot be read (" + why +
                   "); left as it is, and preferences are not saved this run");
        m_file.clear();
        return;
    }
    if (r == ReadResult::Read) {
        std::map<std::string, Value> values;
        if (Parse(text, values, why)) {
            m_values = std::move(values);
            return;
        }
    }
    // Keep the unreadable file for a look later, and start afresh.
    fs::path aside = file;
    aside += ".corrupt-" + TimeStamp();
    for (int i = 1; fs::exists(aside, ec); ++i) {
        aside = file;
        aside += ".corrupt-" + TimeStamp() + "-" + std::to_string(i);
    }
    fs::rename(file, aside, ec);
    if (ec) {
        Diag::Warn("preferences file " + file.string() + " could not be read (" + why + ") nor set aside (" +
                   ec.message() + "); left as it is, and preferences are not saved this run");
        m_file.clear();
        return;
    }
    Diag::Warn("preferences file " + file.string() + " could not be read (" + why + "); kept as " +
               aside.filename().string() + ", starting with empty preferences");
}

int PrefsStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void PrefsStore::Set(const std::string& key, Value v) {
    auto it = m_values.find(key);
    if (it != m_values.end() && it->second == v) return;  // the same value again: nothing to write
    m_values[key] = v;
    m_changes[key] = std::move(v);
    m_dirty = true;
}

void PrefsStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PrefsStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PrefsStore::DeleteKey(const std::string& key) {
    if (!m_values.erase(key)) return;
    m_changes[key] = std::nullopt;
    m_dirty = true;
}

void PrefsStore::DeleteAll() {
    if (!m_values.empty()) m_dirty = true;
    m_values.clear();
    m_changes.clear();
    m_clearAll = true;
}

bool PrefsStore::Save() {
    if (!m_dirty || m_file.empty()) return true;
    std::error_code ec;
    if (m_file.has_parent_path()) fs::create_directories(m_file.parent_path(), ec);
    // Another run may have saved since this one read the file: under the lock, its values are
    // the base and only this run's changes go on top. A file that cannot be read now (damaged
    // meanwhile) is replaced by this run's values, as before.
    SaveLock lock(m_file);
    std::map<std::string, Value> merged;
    std::string text, why;
    ReadResult r = ReadPrefsFile(m_file, text, why);
    if (m_clearAll || r == ReadResult::Missing || (r == ReadResult::Read && Parse(text, merged, why))) {
        if (m_clearAll) merged.clear();
        for (auto& [k, v] : m_changes) {
            if (v) merged[k] = *v;
            else merged.erase(k);
        }
    } else {
        merged = m_values;
    }
    Json doc = Json::object();
    for (auto& [k, v] : merged) {
        if (auto* i = std::get_if<int>(&v)) doc[k] = *i;
        else doc[k] = std::get<std::string>(v);
    }
    // Text that is not UTF-8 is written with U+FFFD in place of the bad bytes rather than thrown
    // on: the file stays valid JSON and the other values are saved.
    const std::string out = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    fs::path tmp = m_file;
    tmp += ".tmp-" + std::to_string(::getpid());
    auto fail = [&](const char* what) {
        // Said once: a data folder that stays unwritable would repeat it at every change.
        if (!m_saveFailing)
            Diag::Warn(std::string("preferences not saved: ") + what + " " + tmp.string() + ": " + std::strerror(errno));
        m_saveFailing = true;
        ::unlink(tmp.c_str());
        // The values stay in memory; the next change tries again (not every frame).
        m_dirty = false;
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    if (!WriteAll(fd, out) || ::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot write");
    }
    if (::close(fd) != 0) return fail("cannot write");
    if (::rename(tmp.c_str(), m_file.c_str()) != 0) return fail("cannot rename");
    // The rename itself lasts only once the folder is flushed.
    fs::path dir = m_file.has_parent_path() ? m_file.parent_path() : fs::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    m_values = std::move(merged);
    m_changes.clear();
    m_clearAll = false;
    m_dirty = false;
    if (m_saveFailing) Diag::Warn("preferences saved again to " + m_file.string());
    m_saveFailing = false;
    return true;
}

namespace Prefs {
PrefsStore* Store() {
    World* w = World::Current();
    return w ? w->GetSystem<PrefsStore>() : nullptr;
}
bool HasKey(const std::string& key) {
    auto* s = Store();
    return s && s->HasKey(key);
}
int GetInt(const std::string& key, int defaultValue) {
    auto* s = Store();
    return s ? s->GetInt(key, defaultValue) : defaultValue;
}
std::string GetString(const std::string& key, const std::string& defaultValue) {
    auto* s = Store();
    return s ? s->GetString(key, defaultValue) : defaultValue;
}
void SetInt(const std::string& key, int value) {
    if (auto* s = Store()) s->SetInt(key, value);
}
void SetString(const std::string& key, const std::string& value) {
    if (auto* s = Store()) s->SetString(key, value);
}
void DeleteKey(const std::string& key) {
    if (auto* s = Store()) s->DeleteKey(key);
}
void Save() {
    if (auto* s = Store()) s->Save();
}
}  // namespace Prefs
