/*
 * Stamps calls to outside services with the game time and passes them to a sink, which keeps them
 * in memory or appends them to a file as JSON lines. Report builds the call, lets the sink's Write
 * store it, and then tells the listener. The file sink opens its file at the first write and
 * tracks its size and whether it ends mid-line, so that it can rotate by size and undo or close
 * off a partial line.
 */
#include "engine/services/ServiceEvents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

Json ServiceCall::ToJson() const {
    Json j = Json::object();
    // The time goes through its text form and back, so the JSON holds the number as FormatNumber
    // writes it and not the raw double.
    j["t"] = std::stod(FormatNumber(t));
    j["service"] = service;
    j["call"] = call;
    // Arguments are merged in last at the top level, so they must not be named "t", "service" or
    // "call", or they would replace those values.
    for (auto& [k, v] : args.items()) j[k] = v;
    return j;
}

void EventSink::Report(const std::string& service, const std::string& call, Json args) {
    ServiceCall c;
    World* w = World::Current();
    // Without a current world there is no clock, and the call is stamped 0.
    c.t = w ? w->time() : 0;
    c.service = service;
    c.call = call;
    // Anything but an object becomes an empty object, because ToJson walks the arguments as key
    // and value pairs.
    c.args = args.is_object() ? std::move(args) : Json::object();
    Write(c);
    if (listener) listener(c);
}

std::vector<ServiceCall> CallRecorder::Calls(const std::string& service) const {
    std::vector<ServiceCall> out;
    for (auto& c : m_calls)
        if (c.service == service) out.push_back(c);
    return out;
}

size_t CallRecorder::Count(const std::string& service, const std::string& call) const {
    size_t n = 0;
    for (auto& c : m_calls) n += (c.service == service && c.call == call);
    return n;
}

// Searches from the newest call back. The pointer leads into m_calls, so it holds only until the
// next recorded call or Clear.
const ServiceCall* CallRecorder::Last(const std::string& service, const std::string& call) const {
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
        if (it->service == service && it->call == call) return &*it;
    return nullptr;
}

std::vector<std::string> CallRecorder::Names() const {
    std::vector<std::string> out;
    for (auto& c : m_calls) out.push_back(c.service + "." + c.call);
    return out;
}

EventsFile::EventsFile(std::filesystem::path file, uint64_t maxBytes) : m_path(std::move(file)), m_maxBytes(maxBytes) {}

EventsFile::~EventsFile() {
    if (m_fd >= 0) ::close(m_fd);
}

long EventsFile::WriteSome(int fd, const char* data, size_t size) { return ::write(fd, data, size); }

// Leaves m_fd open on a regular file with m_size and m_openLine set from its contents, or returns
// false with m_fd at -1. Reading access is needed as well as writing, for the look at the last
// byte.
bool EventsFile::OpenFile() {
    std::error_code ec;
    if (m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), ec);
    // Not blocking in open: a named pipe in the file's place would wait for a reader.
    m_fd = ::open(m_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat st {};
    if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(m_fd);
        m_fd = -1;
        // close may change errno, and fstat succeeds on a file of the wrong kind, so the warning
        // below gets a definite reason.
        errno = EINVAL;
    }
    if (m_fd < 0) {
        // Final for this object: Write returns at once from now on, so the warning is not repeated
        // for each call.
        m_cannotOpen = true;
        Diag::Warn("cannot write the events file " + m_path.string() + " (" + std::strerror(errno) +
                   "); service calls are not kept");
        return false;
    }
    m_size = static_cast<uint64_t>(st.st_size);
    char last = '\n';
    if (m_size > 0 && ::pread(m_fd, &last, 1, static_cast<off_t>(m_size - 1)) != 1) last = '\n';
    m_openLine = last != '\n';  // an earlier run was cut off mid-line
    return true;
}

// Continues after short writes: if 60 of 100 bytes go out, the next round sends the other 40.
// m_size grows with each piece, so on failure it still counts what reached the file.
bool EventsFile::WriteAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        long n = WriteSome(m_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the warning.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
        m_size += static_cast<uint64_t>(n);
    }
    return true;
}

void EventsFile::Failed(const std::string& what) {
    if (!m_failing)
        Diag::Warn("events file " + m_path.string() + ": " + what + " (" + std::strerror(errno) +
                   "); service calls are dropped until it can be written again");
    m_failing = true;
}

void EventsFile::Rotate() {
    std::filesystem::path older = m_path;
    older += ".1";
    ::close(m_fd);
    m_fd = -1;
    if (::rename(m_path.c_str(), older.c_str()) != 0) Failed("cannot move it to " + older.filename().string());
    OpenFile();
}

void EventsFile::Write(const ServiceCall& c) {
    if (m_cannotOpen) return;
    if (m_fd < 0 && !OpenFile()) return;
    // The size is tested before the line is added, so a file may pass the limit by part of one
    // line. With a limit of 100 and a size of 90, a 30-byte line makes 120, and the next call
    // rotates.
    if (m_size >= m_maxBytes) {
        Rotate();
        if (m_fd < 0) return;
    }
    const std::string line = (m_openLine ? "\n" : "") + c.Line() + "\n";
    const uint64_t before = m_size;
    if (!WriteAll(line)) {
        // Take the piece back; if that fails too, the next line first ends this one.
        int saved = errno;
        // On success m_openLine keeps its value: a leading newline written to end an older line
        // was cut off too, so it is still needed next time.
        if (::ftruncate(m_fd, static_cast<off_t>(before)) == 0) m_size = before;
        else m_openLine = true;
        // ftruncate may have changed errno, and the warning should give the reason the write
        // failed.
        errno = saved;
        Failed("a write failed");
        return;
    }
    m_openLine = false;
    if (m_failing) Diag::Warn("events file " + m_path.string() + " is written again");
    m_failing = false;
}

// Eight or more characters show four; shorter values show half, rounded down, so "abcde" becomes
// "ab... (5 characters)" and a single character shows nothing of itself.
std::string MaskSecret(const std::string& secret) {
    if (secret.empty()) return "(empty)";
    size_t keep = secret.size() >= 8 ? 4 : secret.size() / 2;
    return secret.substr(0, keep) + "... (" + std::to_string(secret.size()) + " characters)";
}
