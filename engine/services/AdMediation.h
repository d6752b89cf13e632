#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ServiceEvents.h"

// The ad-mediation SDK.
class AdMediation {
public:
    virtual ~AdMediation() = default;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetVerboseLogging(bool on) = 0;
    virtual void Initialize(const std::vector<std::string>& adUnitIds = {}) = 0;
    static AdMediation* Current();
};

// "ads": "setSdkKey" {"key": first characters only}; "setUserId" {"userId"};
// "setVerboseLogging" {"on"}; "initialize" {"adUnitIds": [...]}.
// The key itself stays in memory, where a platform SDK would take it.
class ReportingAdMediation : public AdMediation {
public:
    explicit ReportingAdMediation(std::shared_ptr<EventSink> sink) : m_sink(std::move(sink)) {}
    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void SetVerboseLogging(bool on) override;
    void Initialize(const std::vector<std::string>& adUnitIds = {}) override;

    const std::string& sdkKey() const { return m_key; }
    const std::string& userId() const { return m_userId; }
    bool verbose() const { return m_verbose; }
    bool initialized() const { return m_initialized; }

private:
    std::shared_ptr<EventSink> m_sink;
    std::string m_key, m_userId;
    bool m_verbose = false, m_initialized = false;
};
