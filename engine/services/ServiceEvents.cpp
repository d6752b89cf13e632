#include "engine/services/ServiceEvents.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

Json ServiceCall::ToJson() const {
    Json j = Json::object();
    j["t"] = std::stod(FormatNumber(t));
    j["service"] = service;
    j["call"] = call;
    for (auto& [k, v] : args.items()) j[k] = v;
    return j;
}

void EventSink::Report(const std::string& service, const std::string& call, Json args) {
    ServiceCall c;
    World* w = World::Current();
    c.t = w ? w->time() : 0;
    c.service = service;
    c.call = call;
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

EventsFile::EventsFile(std::filesystem::path file) : m_path(std::move(file)) {}

void EventsFile::Write(const ServiceCall& c) {
    if (m_failed) return;
    if (!m_out.is_open()) {
        std::error_code ec;
        if (m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), ec);
        m_out.open(m_path, std::ios::app);
        if (!m_out) {
            m_failed = true;
            Diag::Warn("cannot write the events file " + m_path.string() + "; service calls are not kept");
            return;
        }
    }
    m_out << c.Line() << '\n';
    m_out.flush();
}

std::string MaskSecret(const std::string& secret) {
    if (secret.empty()) return "(empty)";
    size_t keep = secret.size() >= 8 ? 4 : secret.size() / 2;
    return secret.substr(0, keep) + "... (" + std::to_string(secret.size()) + " characters)";
}
