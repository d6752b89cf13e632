#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/GameData.h"
#include "engine/data/JsonPositions.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/scene/Template.h"

class World;
class DecodedTemplate;
class GameObject;
class Transform;

// A template read from data/templates/NAME.json: one root object in the level format. Every
// instantiation makes fresh objects, so the template's own `#id` references point inside the
// new copy: from the decoded template when it has one (one that read cleanly), else by reading
// the description again.
class JsonTemplate : public Template {
public:
    JsonTemplate(std::weak_ptr<GameData> data, std::string fileName, Json doc, JsonPositions positions = {});
    ~JsonTemplate() override;
    GameObject* Build(World& world, Transform* parent) const override;
    // A copy read from the description, decoded or not.
    GameObject* BuildFromDocument(World& world, Transform* parent) const;
    // Lets the copies to come be made from the decoded description (once it has read without
    // errors). It is decoded with the first copy, so templates only placed by levels never are.
    void AllowDecoding() { m_decodable = true; }
    // Whether copies are made from the decoded description (decoding it now if need be).
    bool decoded() const;
    const Json& doc() const { return m_doc; }
    const std::string& fileName() const { return m_file; }
    const JsonPositions& positions() const { return m_positions; }

private:
    std::weak_ptr<GameData> m_data;
    std::string m_file;
    Json m_doc;
    JsonPositions m_positions;
    bool m_decodable = false;
    mutable bool m_decodeTried = false;
    mutable std::unique_ptr<DecodedTemplate> m_decoded;
};

struct SceneLoadResult {
    std::vector<std::string> errors;  // one line per problem; empty when the scene loaded
    std::vector<GameObject*> roots;   // the scene's root objects, in file order
    bool ok() const { return errors.empty(); }
};

namespace LevelLoader {

// The most objects one load (a scene, or one copy of a template, with everything it places) may
// make. Templates that each place the next several times multiply quickly; past this the load
// stops and names the chain of templates that got there.
constexpr size_t kMaxObjects = 200000;
// How deep templates may place templates.
constexpr int kMaxTemplateDepth = 32;

// Loads a scene document ({"objects": [...]}) into the world. The whole file is checked first;
// with any error the world is left as it was and every error is returned. Otherwise the objects
// are created with their fields set and references bound, and then activated: all creation
// steps, then all enabling steps. (The check is that creation, done once in a staging world
// whose objects then move into this one.)
// `beforeBuild` runs once the check has passed, just before the objects are created (the scene
// manager clears the old scene there).
SceneLoadResult LoadScene(World& world, GameData& data, const std::string& text, const std::string& fileName,
                          const std::function<void()>& beforeBuild = {});

// Checks a scene document without touching any world.
std::vector<std::string> CheckScene(GameData& data, const std::string& text, const std::string& fileName);
// Checks a template document (one root object). Required references left empty count as errors.
std::vector<std::string> CheckTemplate(GameData& data, const std::string& text, const std::string& fileName);
// Checks a file on disk: a scene, a template, build.json or assets.json (told apart by content
// and name). The file may live outside the data folder; its templates and assets come from it.
std::vector<std::string> CheckFile(GameData& data, const std::string& path);

// A check of a whole scene that only a subsystem can make (whether its navigation mesh bakes),
// run by CheckScene and CheckFile on the scene built out of sight: it returns "" or the problem.
// Checks register themselves once, at start-up.
using SceneCheck = std::function<std::string(const World& staged)>;
bool AddSceneCheck(SceneCheck check);

// Used by GameData to read and check a template on first use.
void ReadTemplate(GameData& data, const std::string& name, GameData::TemplateEntry& entry);

}  // namespace LevelLoader
