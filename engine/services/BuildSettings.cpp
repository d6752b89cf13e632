/*
 * Holds two account values compiled in through macros and checks their form. Problems() runs each
 * through its check and returns text for the caller to show; a bad value stops nothing here.
 */
#include "engine/services/BuildSettings.h"

#ifndef STONEWOOD_AD_SDK_KEY
#define STONEWOOD_AD_SDK_KEY ""
#endif
#ifndef STONEWOOD_ATTRIBUTION_TOKEN
#define STONEWOOD_ATTRIBUTION_TOKEN ""
#endif

namespace BuildSettings {

const std::string& AdSdkKey() {
    // Built once, on the first call, so the returned reference stays good until static objects are
    // destroyed at exit.
    static const std::string key = STONEWOOD_AD_SDK_KEY;
    return key;
}

const std::string& AttributionToken() {
    static const std::string token = STONEWOOD_ATTRIBUTION_TOKEN;
    return token;
}

bool IsAdSdkKeyForm(const std::string& s) {
    if (s.size() != 86) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

bool IsAttributionTokenForm(const std::string& s) {
    if (s.size() != 12) return false;
    // Upper case fails here, unlike in the key: "ABC123def456" has the right length but is refused
    // at its first character.
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::vector<std::string> Problems() {
    std::vector<std::string> out;
    // Empty is tested first so that a missing value is not reported as one of 0 characters.
    if (AdSdkKey().empty()) out.push_back("STONEWOOD_AD_SDK_KEY is not set");
    else if (!IsAdSdkKeyForm(AdSdkKey()))
        out.push_back("STONEWOOD_AD_SDK_KEY: expected 86 characters of letters, digits, '-' and '_' (got " +
                      std::to_string(AdSdkKey().size()) + " characters)");
    if (AttributionToken().empty()) out.push_back("STONEWOOD_ATTRIBUTION_TOKEN is not set");
    else if (!IsAttributionTokenForm(AttributionToken()))
        out.push_back("STONEWOOD_ATTRIBUTION_TOKEN: expected 12 characters of lower-case letters and digits (got " +
                      std::to_string(AttributionToken().size()) + " characters)");
    return out;
}

}  // namespace BuildSettings
