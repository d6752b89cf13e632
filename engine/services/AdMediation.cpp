/*
 * Keeps each ad setting in a member and reports it to the event sink; no call checks that another
 * came first, so the order is up to the caller.
 */
#include "engine/services/AdMediation.h"

#include "engine/scene/World.h"

AdMediation* AdMediation::Current() {
    World* w = World::Current();
    // Null when no world is current or nothing was registered as AdMediation itself: the lookup
    // goes by the exact type given to SetService.
    return w ? w->GetService<AdMediation>() : nullptr;
}

void ReportingAdMediation::SetSdkKey(const std::string& key) {
    m_key = key;
    m_sink->Report("ads", "setSdkKey", {{"key", MaskSecret(key)}});
}

void ReportingAdMediation::SetUserId(const std::string& userId) {
    m_userId = userId;
    m_sink->Report("ads", "setUserId", {{"userId", userId}});
}

void ReportingAdMediation::SetVerboseLogging(bool on) {
    m_verbose = on;
    m_sink->Report("ads", "setVerboseLogging", {{"on", on}});
}

void ReportingAdMediation::Initialize(const std::vector<std::string>& adUnitIds) {
    m_initialized = true;
    m_sink->Report("ads", "initialize", {{"adUnitIds", adUnitIds}});
}
