#include "engine/core/Format.h"

#include <cmath>
#include <cstdio>

std::string FormatNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7G", v);  // "C" locale: '.' separator
    std::string s = buf;
    if (s == "-0") s = "0";
    return s;
}

std::string FormatPattern(std::string_view pattern, std::string_view arg0) {
    std::string out;
    out.reserve(pattern.size() + arg0.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 3, "{0}") == 0) {
            out += arg0;
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
