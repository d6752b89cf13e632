/*
 * Declares the analytics interface and an implementation that forwards each call to an event sink.
 * Callers reach it through Current(), which finds it only if it was registered as Analytics rather
 * than as the derived class.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/services/ServiceEvents.h"

enum class ProgressionStatus { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus s);

// The analytics SDK.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& name) = 0;
    virtual void DesignEvent(const std::string& name) = 0;
    static Analytics* Current();
};

// "analytics": "initialize"; "progression" {"status": "start"|"complete"|"fail", "name"};
// "design" {"name"}.
class ReportingAnalytics : public Analytics {
public:
    // The sink must not be null: the methods use it without a check.
    explicit ReportingAnalytics(std::shared_ptr<EventSink> sink) : m_sink(std::move(sink)) {}
    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, const std::string& name) override;
    void DesignEvent(const std::string& name) override;

private:
    std::shared_ptr<EventSink> m_sink;
};
