/*
 * Checks a relative data path in two passes, first byte by byte, then part by part between
 * slashes, and returns the first fault met. The same rule is also built as a regular expression.
 */
#include "engine/core/DataPath.h"

DataPathFault CheckDataPath(const std::string& name) {
    if (name.empty()) return DataPathFault::Empty;
    for (char ch : name) {
        if (ch == '\\') return DataPathFault::Backslash;
        // Without the cast, UTF-8 bytes above 0x7f would be negative where char is signed and be
        // refused here.
        if (static_cast<unsigned char>(ch) < 0x20) return DataPathFault::ControlCharacter;
    }
    if (name[0] == '/' || name[0] == '~' || (name.size() > 1 && name[1] == ':')) return DataPathFault::Absolute;
    size_t start = 0;
    // The <= lets "a/" reach its empty last part, which is then NotPlain.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return DataPathFault::LeavesFolder;
        if (part.empty() || part == ".") return DataPathFault::NotPlain;
        start = end + 1;
    }
    return DataPathFault::None;
}

std::string DataPathFaultText(DataPathFault fault) {
    switch (fault) {
        case DataPathFault::None: return "";
        case DataPathFault::Empty: return "is empty";
        case DataPathFault::Backslash: return "contains a backslash";
        case DataPathFault::ControlCharacter: return "contains a control character";
        case DataPathFault::Absolute: return "is an absolute path outside data/";
        case DataPathFault::LeavesFolder: return "leaves data/";
        case DataPathFault::NotPlain: return "is not a plain name (empty or \".\" part)";
    }
    return "";
}

std::string DataPathPattern(const std::string& prefix) {
    // The lookahead refuses one or two dots only as a whole part, so "..a" still matches.
    const std::string part = R"((?!\.\.?(?:/|$))[^/\\\x00-\x1f]+)";
    const std::string head = prefix.empty() ? R"(^(?![/~])(?!.:))" : "^" + prefix;
    return head + part + "(?:/" + part + ")*$";
}
