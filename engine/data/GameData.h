#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"
#include "engine/scene/Asset.h"

class JsonTemplate;
struct JsonPositions;

// Parses a level file: JSON with `//` and `/* */` comments. On failure `error` reads
// "line L, column C: what went wrong". With `positions`, also records where each value stands.
bool ParseLevelJson(const std::string& text, Json& out, std::string& error, JsonPositions* positions = nullptr);

// The game's data folder: build.json, scenes/, templates/, assets.json. Every name that level
// data uses to reach a file goes through here, so none can point outside the folder.
class GameData : public std::enable_shared_from_this<GameData> {
public:
    // `displayRoot` is how file names start in error messages ("data/scenes/000.json").
    explicit GameData(std::filesystem::path root, std::string displayRoot = "data");

    const std::filesystem::path& root() const { return m_root; }
    const std::string& displayRoot() const { return m_display; }
    std::string DisplayName(const std::string& rel) const { return m_display + "/" + rel; }

    // Files held in memory in front of the folder (tests): "templates/rock.json" -> text.
    void AddFile(const std::string& rel, std::string text);

    // The data-path rule (engine/core/DataPath.h) in the loader's words: "" or why `name` is refused.
    static std::string CheckName(const std::string& name);
    // Reads a file by its path inside the folder.
    bool ReadFile(const std::string& rel, std::string& text, std::string& error) const;
    // The file's place on disk, for asset kinds that read files of their own; nullopt (and the
    // reason) when the name would leave the folder.
    std::optional<std::filesystem::path> Resolve(const std::string& rel, std::string& error) const;

    // --- build.json: scene names in build order ---
    const std::vector<std::string>& BuildList();
    const std::vector<std::string>& BuildListErrors();
    int BuildIndex(const std::string& scene);  // -1 when not listed

    // --- assets.json, read once ---
    const AssetDb& Assets();
    const std::vector<std::string>& AssetErrors();

    // --- templates by level-data name ("templates/rock"), read and checked once ---
    struct TemplateEntry {
        std::shared_ptr<JsonTemplate> tmpl;     // null when the file could not be read or parsed
        std::vector<std::string> errors;        // problems of the template file itself
        std::vector<std::string> requiredErrors;  // required references it leaves empty
        bool checking = false;
    };
    // `name` must already have passed CheckName and start with "templates/".
    const TemplateEntry& Template(const std::string& name);

private:
    void LoadBuildList();
    void LoadAssets();

    std::filesystem::path m_root;
    mutable std::filesystem::path m_canonicalRoot;  // m_root resolved, once it could be
    std::string m_display;
    std::map<std::string, std::string> m_memory;
    bool m_buildLoaded = false;
    std::vector<std::string> m_build, m_buildErrors;
    bool m_assetsLoaded = false;
    AssetDb m_assets;
    std::vector<std::string> m_assetErrors;
    std::map<std::string, std::unique_ptr<TemplateEntry>> m_templates;
};
