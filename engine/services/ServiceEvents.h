#pragma once
#include <filesystem>
#include <fstream>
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

// Appends one JSON line per call to a file (events.jsonl in the user data dir), flushed at once
// so that a crash loses nothing. A file that cannot be written is reported once and skipped.
class EventsFile : public EventSink {
public:
    explicit EventsFile(std::filesystem::path file);
    const std::filesystem::path& path() const { return m_path; }

protected:
    void Write(const ServiceCall& c) override;

private:
    std::filesystem::path m_path;
    std::ofstream m_out;
    bool m_failed = false;
};

// At most the first four characters of an account value, for anything written down:
// "AbCd... (86 characters)". Short values show fewer.
std::string MaskSecret(const std::string& secret);
