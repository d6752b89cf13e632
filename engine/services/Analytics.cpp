/*
 * Turns each analytics call into a named event on the sink and keeps no state between calls, so a
 * completion without a start is reported as it stands.
 */
#include "engine/services/Analytics.h"

#include "engine/scene/World.h"

const char* ProgressionStatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return "?";
}

Analytics* Analytics::Current() {
    World* w = World::Current();
    return w ? w->GetService<Analytics>() : nullptr;
}

void ReportingAnalytics::Initialize() { m_sink->Report("analytics", "initialize"); }

void ReportingAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& name) {
    m_sink->Report("analytics", "progression", {{"status", ProgressionStatusName(status)}, {"name", name}});
}

void ReportingAnalytics::DesignEvent(const std::string& name) { m_sink->Report("analytics", "design", {{"name", name}}); }
