#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class GameObject;
class Component;
class Asset;
class Template;
struct TypeInfo;

using Json = nlohmann::ordered_json;

// What a codec needs from the level loader while it reads a value. Paths are kept by the
// loader so that every error names the file, the object, the component and the field.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual void Error(const std::string& message) = 0;
    virtual void PushPath(const std::string& segment) = 0;
    virtual void PopPath() = 0;
    // The file and path being read, "file: objects[0] > components[1] > onClick", for messages
    // that come later than the load.
    virtual std::string Here() const { return ""; }
    // Resolves "#id" or "#id:Type" once every object of the file exists. `bind` receives the
    // object and, when a type was named, that component; it returns an error text, or "".
    virtual void ResolveLater(const std::string& refText,
                              std::function<std::string(GameObject*, Component*)> bind) = 0;
    virtual std::shared_ptr<const Asset> FindAsset(const std::string& kind, const std::string& name) = 0;
    virtual std::shared_ptr<const Template> FindTemplate(const std::string& name) = 0;
    // Binds a hook call "#id:Type.Method" or "#id.Method" once objects exist.
    virtual void ResolveCall(const std::string& callText, std::function<std::string(GameObject*, Component*, const std::string& method)> bind) = 0;
};

struct PathScope {
    PathScope(ReadContext& c, const std::string& seg) : ctx(c) { ctx.PushPath(seg); }
    ~PathScope() { ctx.PopPath(); }
    ReadContext& ctx;
};

// The names a data folder offers, for a schema that lists them as enumerations.
struct SchemaNames {
    std::map<std::string, std::vector<std::string>> assets;  // kind -> names
    std::vector<std::string> templates;                      // "templates/NAME"
};

// Collects the shared definitions of a generated JSON Schema.
struct SchemaContext {
    Json defs = Json::object();
    const SchemaNames* names = nullptr;  // null: names are checked by their shape only
};

// Reads, writes and describes one C++ field type.
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    virtual std::string Kind() const = 0;
    virtual void Read(const Json& j, void* field, ReadContext& ctx) const = 0;
    virtual Json Write(const void* field) const = 0;
    virtual Json Schema(SchemaContext& ctx) const = 0;
    // What a value looks like, in a few words for a level designer ("whole number").
    virtual std::string Summary() const { return Kind(); }
    // For required references: true when the value refers to nothing.
    virtual bool IsEmpty(const void*) const { return false; }
    // Reports required references that are empty inside records and lists.
    virtual void CheckRequired(const void*, ReadContext&) const {}
};

// Text that names a scene object or component in dumps and messages: "#id:Type", or the
// object's path where it has no id.
std::string RefText(const GameObject* go, const Component* c);
