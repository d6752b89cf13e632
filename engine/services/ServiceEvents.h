#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"

// One call to an outside service: the game clock, the service, the call and its arguments.
// As a line of events.jsonl:
//   {"t": 12.3, "service": "analytics", "call": "progression", "status": "complete", "name": "000"}
struct ServiceCall {
    double t = 0;
    std::string service;
    std::string call;
    Json args = Json::object();

    Json ToJson() const;
    std::string Line() const { return ToJson().dump(); }
};

// Where the headless implementations of the outside services report their calls. Account
// values (the ad-mediation key, the attribution token) reach a sink only through MaskSecret.
class EventSink {
public:
    virtual ~EventSink() = default;
    // Stamps the call with the current world's clock and hands it on.
    void Report(const std::string& service, const std::string& call, Json args = Json::object());
    // Also told of every call (the sim's --events file, the viewer).
    std::function<void(const ServiceCall&)> listener;

protected:
    virtual void Write(const ServiceCall& c) = 0;
};

// Keeps the calls in memory, for tests.
class CallRecorder : public EventSink {
public:
    const std::vector<ServiceCall>& calls() const { return m_calls; }
    std::vector<ServiceCall> Calls(const std::string& service) const;
    size_t Count(const std::string& service, const std::string& call) const;
    // The latest call of that kind, or nullptr.
    const ServiceCall* Last(const std::string& service, const std::string& call) const;
    // "service.call" of every call, in order: {"analytics.initialize", "haptics.impact", ...}.
    std::vector<std::string> Names() const;
    void Clear() { m_calls.clear(); }

protected:
    void Write(const ServiceCall& c) override { m_calls.push_back(c); }

private:
    std::vector<ServiceCall> m_calls;
};

// Appends one JSON line per call to a file (events.jsonl in the user data dir), written at once
// so that a crash loses nothing. Every line is whole: a write that fails part-way (a full disk)
// is taken back, or else ended before the next line, and a file left cut off mid-line by an
// earlier run is ended before anything is appended. Past kMaxBytes the file moves to
// "events.jsonl.1" (replacing an older one) and a new one begins. Failures are reported once
// (and once more when writing works again).
class EventsFile : public EventSink {
public:
    static constexpr uint64_t kMaxBytes = 8u << 20;
    explicit EventsFile(std::filesystem::path file, uint64_t maxBytes = kMaxBytes);
    ~EventsFile() override;
    EventsFile(const EventsFile&) = delete;
    EventsFile& operator=(const EventsFile&) = delete;
    const std::filesystem::path& path() const { return m_path; }

protected:
    void Write(const ServiceCall& c) override;
    // One write(2); tests replace it to cut writes short.
    virtual long WriteSome(int fd, const char* data, size_t size);

private:
    bool OpenFile();
    bool WriteAll(const std::string& text);
    void Rotate();
    void Failed(const std::string& what);

    std::filesystem::path m_path;
    uint64_t m_maxBytes;
    int m_fd = -1;
    uint64_t m_size = 0;
    bool m_cannotOpen = false;  // reported; not tried again
    bool m_failing = false;     // the last write failed (and said so)
    bool m_openLine = false;    // the file may end inside a line
};

// At most the first four characters of an account value, for anything written down:
// "AbCd... (86 characters)". Short values show fewer.
std::string MaskSecret(const std::string& secret);
