/*
 * Creates materials and pictures, either directly in code through Make or from JSON through two
 * loaders handed to AssetDb. A loader checks the shape of the entry, then its keys, then each
 * value, and at the first problem returns null with the reason in error. Keys that are left out
 * keep the defaults of the class.
 */
#include "engine/ui/Material.h"

#include <filesystem>

#include "engine/ui/DataFile.h"

std::shared_ptr<Material> Material::Make(const std::string& name, Color color) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    return m;
}

std::shared_ptr<Picture> Picture::Make(const std::string& name, Color color) {
    auto p = std::make_shared<Picture>();
    p->name = name;
    p->color = color;
    return p;
}

// Compares each key of j with the allowed list and stops at the first stranger, so a misspelt
// "colour" is reported rather than silently ignored.
static bool OnlyKeys(const Json& j, std::initializer_list<const char*> keys, std::string& error) {
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) {
            error = "unknown key \"" + k + "\"";
            return false;
        }
    }
    return true;
}

// The bool exists only so that its initialiser runs the registrations during static
// initialisation, with no explicit call.
static const bool g_uiAssetKinds = [] {
    AssetDb::RegisterKind("materials", [](const std::string&, const Json& j, std::string& error) -> std::shared_ptr<Asset> {
        if (!j.is_object()) {
            error = "expected { \"color\": ... }";
            return nullptr;
        }
        if (!OnlyKeys(j, {"color"}, error)) return nullptr;
        auto m = std::make_shared<Material>();
        // The contains test comes first so that a missing colour is no error; the prefix added
        // below tells which key failed.
        if (j.contains("color") && !ReadColorValue(j["color"], m->color, error)) {
            error = "color: " + error;
            return nullptr;
        }
        return m;
    });
    AssetDb::RegisterKind("pictures", [](const std::string&, const Json& j, std::string& error) -> std::shared_ptr<Asset> {
        if (!j.is_object()) {
            error = "expected { \"color\", \"file\", \"label\" }";
            return nullptr;
        }
        if (!OnlyKeys(j, {"color", "file", "label"}, error)) return nullptr;
        auto p = std::make_shared<Picture>();
        if (j.contains("color") && !ReadColorValue(j["color"], p->color, error)) {
            error = "color: " + error;
            return nullptr;
        }
        if (j.contains("label")) {
            if (!j["label"].is_string()) {
                error = "label: expected text";
                return nullptr;
            }
            p->label = j["label"].get<std::string>();
        }
        if (j.contains("file")) {
            if (!j["file"].is_string()) {
                error = "file: expected a file name";
                return nullptr;
            }
            p->file = j["file"].get<std::string>();
            auto resolved = ResolveDataFile(p->file, error);
            // Failure is recognised by the message alone, so error must still be empty when
            // ResolveDataFile is called.
            if (!error.empty()) {
                error = "file: " + error;
                return nullptr;
            }
            // A directory is refused here too, not just a missing file.
            if (!std::filesystem::is_regular_file(resolved)) {
                error = "file: \"" + p->file + "\" not found";
                return nullptr;
            }
            p->path = resolved.string();
        }
        return p;
    });
    return true;
}();
