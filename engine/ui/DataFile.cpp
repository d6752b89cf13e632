#include "engine/ui/DataFile.h"

#include <cmath>
#include <regex>

#include "engine/scene/Asset.h"

std::string CheckDataFileName(const std::string& name) {
    if (name.empty()) return "empty file name";
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return "file name \"" + name + "\" has characters that are not allowed";
    std::filesystem::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return "file name \"" + name + "\" must be relative to the data folder";
    for (auto& part : p)
        if (part == "..") return "file name \"" + name + "\" leaves the data folder";
    return "";
}

std::filesystem::path ResolveDataFile(const std::string& name, std::string& error) {
    error = CheckDataFileName(name);
    if (!error.empty()) return {};
    std::filesystem::path base = AssetDb::LoadingDir().empty() ? std::filesystem::path(".") : std::filesystem::path(AssetDb::LoadingDir());
    std::error_code ec;
    std::filesystem::path root = std::filesystem::weakly_canonical(base, ec);
    if (ec) root = base;
    std::filesystem::path file = std::filesystem::weakly_canonical(base / name, ec);
    if (ec) file = (base / name).lexically_normal();
    // A link inside the data folder must not lead out of it either.
    auto rel = file.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") {
        error = "file \"" + name + "\" leaves the data folder";
        return {};
    }
    return file;
}

bool ReadColorValue(const Json& j, Color& out, std::string& error) {
    if (j.is_string()) {
        static const std::regex hex("#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?");
        std::smatch m;
        std::string s = j.get<std::string>();
        if (!std::regex_match(s, m, hex)) {
            error = "expected colour \"#RRGGBB\", got \"" + s + "\"";
            return false;
        }
        unsigned long rgb = std::stoul(m[1].str(), nullptr, 16);
        out.r = static_cast<float>((rgb >> 16) & 255) / 255.0f;
        out.g = static_cast<float>((rgb >> 8) & 255) / 255.0f;
        out.b = static_cast<float>(rgb & 255) / 255.0f;
        out.a = m[2].matched ? static_cast<float>(std::stoul(m[2].str(), nullptr, 16)) / 255.0f : 1.0f;
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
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
