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
    size_t from = 0;
    for (size_t at = pattern.find("{0}"); at != std::string_view::npos; at = pattern.find("{0}", from)) {
        out.append(pattern.substr(from, at - from));
        out.append(arg0);
        from = at + 3;
    }
    out.append(pattern.substr(from));
    return out;
}
