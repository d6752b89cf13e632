/*
 * Turns file names and colours from asset entries into checked values, reporting refusals as
 * message text. A name goes through two stages: its text is checked first, then the path is
 * resolved on disk and compared with the data folder, since text alone cannot show where a link
 * leads. Colours come as hex strings or number arrays, and the output is written only once the
 * whole value has passed.
 */
#include "engine/ui/DataFile.h"

#include <cmath>
#include <cctype>

#include "engine/core/DataPath.h"
#include "engine/scene/Asset.h"

std::string CheckDataFileName(const std::string& name) {
    const std::string quoted = "file name \"" + name + "\" ";
    switch (CheckDataPath(name)) {
        case DataPathFault::None: return "";
        case DataPathFault::Empty: return "empty file name";
        case DataPathFault::Absolute: return quoted + "must be relative to the data folder";
        case DataPathFault::LeavesFolder: return quoted + "leaves the data folder";
        case DataPathFault::Backslash:
        case DataPathFault::ControlCharacter: return quoted + "has characters that are not allowed";
        case DataPathFault::NotPlain: return quoted + "is not a plain name (empty or \".\" part)";
    }
    return "";
}

std::filesystem::path ResolveDataFile(const std::string& name, std::string& error) {
    error = CheckDataFileName(name);
    if (!error.empty()) return {};
    std::filesystem::path base = AssetDb::LoadingDir().empty() ? std::filesystem::path(".") : std::filesystem::path(AssetDb::LoadingDir());
    std::error_code ec;
    std::filesystem::path root = std::filesystem::weakly_canonical(base, ec);
    if (ec) root = base;
    // weakly_canonical follows links in the part that exists and tolerates a missing tail, so an
    // absent file is not refused here.
    std::filesystem::path file = std::filesystem::weakly_canonical(base / name, ec);
    if (ec) file = (base / name).lexically_normal();
    // A link inside the data folder must not lead out of it either.
    auto rel = file.lexically_relative(root);
    // With root /d, a file at /e/x.png gives ../e/x.png, refused for its first part.
    if (rel.empty() || *rel.begin() == "..") {
        error = "file \"" + name + "\" leaves the data folder";
        return {};
    }
    return file;
}

bool ReadColorValue(const Json& j, Color& out, std::string& error) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (size_t i = 1; ok && i < s.size(); ++i) ok = hex(s[i]);
        if (!ok) {
            error = "expected colour \"#RRGGBB\", got \"" + s + "\"";
            return false;
        }
        // In "#2F6BFF", byte(1) reads 2F, which is 47, giving about 0.184. The digits were checked
        // above, so stoul cannot throw.
        auto byte = [&](size_t at) { return static_cast<float>(std::stoul(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        out.r = byte(1);
        out.g = byte(3);
        out.b = byte(5);
        out.a = s.size() == 9 ? byte(7) : 1.0f;
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha stays 1 when only three numbers are given; values outside 0 to 1 are not clamped.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number() || !std::isfinite(j[i].get<double>())) {
                error = "expected colour [r, g, b] or [r, g, b, a] of numbers";
                return false;
            }
            v[i] = j[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    error = "expected colour \"#RRGGBB\" or [r, g, b(, a)]";
    return false;
}
