#pragma once
#include <string>
#include <vector>

// Account values of the outside SDKs, from the build configuration (the CMake cache variables
// STONEWOOD_AD_SDK_KEY and STONEWOOD_ATTRIBUTION_TOKEN). Never write them down in full: pass
// them through MaskSecret (engine/services/ServiceEvents.h) for any log or file.
namespace BuildSettings {
const std::string& AdSdkKey();
const std::string& AttributionToken();

// 86 characters of letters, digits, '-' and '_'.
bool IsAdSdkKeyForm(const std::string& s);
// 12 characters of lower-case letters and digits.
bool IsAttributionTokenForm(const std::string& s);
// One line per configured value that is missing or not of its form; the values are not shown.
std::vector<std::string> Problems();
}  // namespace BuildSettings
