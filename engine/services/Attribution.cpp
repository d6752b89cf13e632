/*
 * Carries an attribution setup from configuration to start, reporting each step to the event sink.
 * CreateConfig hands the caller a config, the setters change that same config, and Start takes a
 * copy of it. Beyond its sink, the object keeps just the last started config and a count of
 * starts, so settings belong before Start.
 */
#include "engine/services/Attribution.h"

#include "engine/scene/World.h"

const char* AttributionEnvironmentName(AttributionEnvironment e) {
    // Any value other than Production reads as sandbox.
    return e == AttributionEnvironment::Production ? "production" : "sandbox";
}

const char* AttributionLogLevelName(AttributionLogLevel l) {
    switch (l) {
        case AttributionLogLevel::Verbose: return "verbose";
        case AttributionLogLevel::Debug: return "debug";
        case AttributionLogLevel::Info: return "info";
        case AttributionLogLevel::Warn: return "warn";
        case AttributionLogLevel::Error: return "error";
        case AttributionLogLevel::Assert: return "assert";
        case AttributionLogLevel::Suppress: return "suppress";
    }
    return "?";
}

Attribution* Attribution::Current() {
    World* w = World::Current();
    return w ? w->GetService<Attribution>() : nullptr;
}

AttributionConfig ReportingAttribution::CreateConfig(const std::string& appToken, AttributionEnvironment environment,
                                                     bool allowSuppressLogLevel) {
    // logLevel and sendInBackground stay at Info and false until the setters change them.
    AttributionConfig c;
    c.appToken = appToken;
    c.environment = environment;
    c.allowSuppressLogLevel = allowSuppressLogLevel;
    m_sink->Report("attribution", "config",
                   {{"appToken", MaskSecret(appToken)},
                    {"environment", AttributionEnvironmentName(environment)},
                    {"allowSuppressLogLevel", allowSuppressLogLevel}});
    return c;
}

void ReportingAttribution::SetLogLevel(AttributionConfig& config, AttributionLogLevel level) {
    // This reaches only the caller's config; a copy already taken by Start stays as it was until
    // Start is called again.
    config.logLevel = level;
    m_sink->Report("attribution", "logLevel", {{"level", AttributionLogLevelName(level)}});
}

void ReportingAttribution::SetSendInBackground(AttributionConfig& config, bool on) {
    config.sendInBackground = on;
    m_sink->Report("attribution", "sendInBackground", {{"on", on}});
}

void ReportingAttribution::Start(const AttributionConfig& config) {
    // Each call counts and replaces the previous copy: two starts leave starts() at 2 and
    // started() holding the second config.
    ++m_starts;
    m_started = config;
    m_sink->Report("attribution", "start",
                   {{"appToken", MaskSecret(config.appToken)},
                    {"environment", AttributionEnvironmentName(config.environment)},
                    {"logLevel", AttributionLogLevelName(config.logLevel)},
                    {"sendInBackground", config.sendInBackground}});
}
