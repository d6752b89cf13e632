#pragma once
#include <memory>
#include <string>

#include "engine/services/ServiceEvents.h"

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
const char* AttributionEnvironmentName(AttributionEnvironment e);
const char* AttributionLogLevelName(AttributionLogLevel l);

// What the attribution SDK is started with.
struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
    bool allowSuppressLogLevel = false;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
};

// The attribution SDK. It expects an AttributionSdk component on a scene object of its own
// before it is started.
class Attribution {
public:
    virtual ~Attribution() = default;
    virtual AttributionConfig CreateConfig(const std::string& appToken, AttributionEnvironment environment,
                                           bool allowSuppressLogLevel) = 0;
    virtual void SetLogLevel(AttributionConfig& config, AttributionLogLevel level) = 0;
    virtual void SetSendInBackground(AttributionConfig& config, bool on) = 0;
    virtual void Start(const AttributionConfig& config) = 0;
    static Attribution* Current();
};

// "attribution": "config" {"appToken": first characters only, "environment",
// "allowSuppressLogLevel"}; "logLevel" {"level"}; "sendInBackground" {"on"};
// "start" {"appToken", "environment", "logLevel", "sendInBackground"}.
class ReportingAttribution : public Attribution {
public:
    explicit ReportingAttribution(std::shared_ptr<EventSink> sink) : m_sink(std::move(sink)) {}
    AttributionConfig CreateConfig(const std::string& appToken, AttributionEnvironment environment,
                                   bool allowSuppressLogLevel) override;
    void SetLogLevel(AttributionConfig& config, AttributionLogLevel level) override;
    void SetSendInBackground(AttributionConfig& config, bool on) override;
    void Start(const AttributionConfig& config) override;

    int starts() const { return m_starts; }
    const AttributionConfig& started() const { return m_started; }

private:
    std::shared_ptr<EventSink> m_sink;
    int m_starts = 0;
    AttributionConfig m_started;
};
