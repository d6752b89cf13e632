/*
 * Turns numbers, one-argument patterns and untrusted names into text for display.
 */
#include "engine/core/Format.h"

#include <cmath>
#include <cstdio>

std::string FormatNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Seven digits turn 1234567.8 into 1234568, while 12345678 becomes 1.234568E+07.
    std::snprintf(buf, sizeof buf, "%.7G", v);  // "C" locale: '.' separator
    std::string s = buf;
    if (s == "-0") s = "0";
    return s;
}

std::string FormatPattern(std::string_view pattern, std::string_view arg0) {
    std::string out;
    out.reserve(pattern.size() + arg0.size());
    size_t from = 0;
    // The search resumes behind the placeholder in the pattern, so a "{0}" inside the inserted
    // text is not replaced again.
    for (size_t at = pattern.find("{0}"); at != std::string_view::npos; at = pattern.find("{0}", from)) {
        out.append(pattern.substr(from, at - from));
        out.append(arg0);
        from = at + 3;
    }
    out.append(pattern.substr(from));
    return out;
}

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, because bytes of UTF-8 text from 0x80 up could be negative as char and be
        // mistaken for control bytes.
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f) {
            out += ch;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out += "\\x";
                // High digit first: byte 0x1b is written as 1, then b.
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    }
    return out;
}
