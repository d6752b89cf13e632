/*
 * Turns a JSON document of the form kind > name > value into stored assets, using the parser
 * registered for each kind. A bad kind or entry adds an error and is skipped, so one Load reports
 * several problems and still keeps the good assets.
 */
#include "engine/scene/Asset.h"

#include <filesystem>

static std::map<std::string, AssetDb::Parser>& KindTable() {
    static std::map<std::string, AssetDb::Parser> kinds;
    return kinds;
}

// Registering a kind again replaces its parser.
void AssetDb::RegisterKind(const std::string& kind, Parser parser) { KindTable()[kind] = std::move(parser); }

const std::map<std::string, AssetDb::Parser>& AssetDb::Kinds() { return KindTable(); }

static std::string& LoadingDirText() {
    static std::string dir;
    return dir;
}
const std::string& AssetDb::LoadingDir() { return LoadingDirText(); }

std::vector<std::string> AssetDb::Load(const Json& doc, const std::string& fileName, const Locate& where) {
    std::vector<std::string> errors;
    auto at = [&where](const Json& value) {
        std::string place = where ? where(value) : "";
        return place.empty() ? std::string() : " (" + place + ")";
    };
    struct DirScope {
        // Parsers can read this folder through LoadingDir while Load runs: "data/a.json" gives
        // "data", a bare "a.json" gives "". The destructor empties it on every way out, including
        // an exception.
        explicit DirScope(const std::string& file) { LoadingDirText() = std::filesystem::path(file).parent_path().string(); }
        ~DirScope() { LoadingDirText().clear(); }
    } dirScope(fileName);
    if (!doc.is_object()) {
        errors.push_back(fileName + ": expected an object of asset kinds");
        return errors;
    }
    for (auto& [kind, entries] : doc.items()) {
        auto it = KindTable().find(kind);
        if (it == KindTable().end()) {
            errors.push_back(fileName + ": " + kind + ": unknown asset kind" + at(entries));
            continue;
        }
        if (!entries.is_object()) {
            errors.push_back(fileName + ": " + kind + ": expected an object of named assets" + at(entries));
            continue;
        }
        for (auto& [name, j] : entries.items()) {
            std::string err;
            // A null result means failure, and err is read only then; text left in err beside a
            // valid asset is dropped.
            auto asset = it->second(name, j, err);
            if (!asset) {
                errors.push_back(fileName + ": " + kind + " > " + name + ": " + (err.empty() ? "invalid" : err) + at(j));
                continue;
            }
            asset->name = name;
            // A later asset of the same kind and name replaces the earlier one, while a failed
            // entry leaves it in place.
            m_assets[kind][name] = std::move(asset);
        }
    }
    return errors;
}

void AssetDb::Add(const std::string& kind, std::shared_ptr<Asset> asset) {
    // The asset must not be null. std::move is only a cast, so the name is still readable as the
    // key before the assignment empties the pointer.
    m_assets[kind][asset->name] = std::move(asset);
}

std::shared_ptr<const Asset> AssetDb::Find(const std::string& kind, const std::string& name) const {
    auto k = m_assets.find(kind);
    if (k == m_assets.end()) return nullptr;
    auto a = k->second.find(name);
    return a == k->second.end() ? nullptr : a->second;
}
