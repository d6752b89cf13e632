#pragma once
#include <cctype>
#include <string>

// A readable name for one case of a parameterised test: letters and digits kept, anything else
// an underscore ("unknown field" -> "unknown_field"). ctest lists the case under it.
inline std::string CaseName(const std::string& text) {
    std::string s;
    for (char c : text) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s.empty() ? "_" : s;
}
