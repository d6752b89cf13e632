/*
 * Builds one JSON Schema for scene and template files out of the type registry, so that an editor
 * can check a level and offer names. Each registered type becomes a named definition in a shared
 * context, and the object, component, override and hook schemas point to one another through
 * references. The context must be filled completely before its definitions are copied into the
 * result, because the field, enum and hook builders may add to it on the way. Asset and template
 * names are gathered separately from the game data and are optional input.
 */
#include "engine/data/Schema.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/data/GameData.h"
#include "engine/reflect/Codecs.h"
#include "engine/reflect/TypeRegistry.h"

namespace {

// Json's dump throws a type_error on bytes that are not valid UTF-8, so writing the name out and
// discarding the text serves as the test.
bool IsUtf8Name(const std::string& name) {
    try {
        (void)Json(name).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// The id of a scene object as a reference names it: what the loader's id check lets through.
const char* kIdPattern = R"([^#:@"\t\n\v\f\r ]+)";

// One group of hook targets whose argument has the same schema: "Type.Method" texts of
// components and the scene object's own methods.
struct CallGroup {
    std::vector<std::string> componentCalls;  // "Type\.(?:A|B)"
    std::vector<std::string> objectMethods;   // "SetActive"
    Json arg;                                 // null: the call takes no argument

    // Joins both lists into one anchored pattern. With the component entry Door\.(?:Open|Close)
    // and the object method SetActive, it accepts "#gate:Door.Open" and "#gate.SetActive" but not
    // "#gate:Door.SetActive". An empty list adds no alternative, so a group without object methods
    // accepts no dotted form.
    std::string Pattern() const {
        std::string alternatives;
        if (!componentCalls.empty()) {
            std::string joined;
            for (auto& c : componentCalls) joined += (joined.empty() ? "" : "|") + c;
            alternatives = ":(?:" + joined + ")";
        }
        if (!objectMethods.empty()) {
            std::string joined;
            for (auto& m : objectMethods) joined += (joined.empty() ? "" : "|") + m;
            alternatives += (alternatives.empty() ? "" : "|") + std::string("\\.(?:") + joined + ")";
        }
        return std::string("^#") + kIdPattern + "(?:" + alternatives + ")$";
    }
};

// The methods a type answers to by name, its own first, then its bases' not hidden by them.
std::vector<const MethodInfo*> MethodsOf(const TypeInfo& type) {
    std::vector<const MethodInfo*> out;
    std::set<std::string> seen;
    // Walking from the derived type up makes the first entry of a name win. This matters to
    // HookSchema: if a type's Stop(bool) and its base's Stop() were both kept, one rule would
    // demand an argument and another forbid it, and no call to Stop could pass.
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (auto& m : t->methods)
            if (seen.insert(m.name).second) out.push_back(&m);
    return out;
}

// The argument a method takes, as a schema, and the key of its group. Numbers of every kind stay
// within the level int limit, as the loader holds them: JSON Schema cannot tell 1e6 from 1000000.
std::pair<std::string, Json> ArgSchema(const MethodInfo& m, SchemaContext& ctx) {
    // Only the type is widened; the integer limits stay. In JSON Schema minimum and maximum apply
    // to numbers alone, so true and false pass them.
    Json numbers = IntSchema();
    numbers["type"] = {"boolean", "number"};
    switch (m.param) {
        case ArgKind::None: return {"none", nullptr};
        case ArgKind::Bool: return {"bool", numbers};
        case ArgKind::Int: return {"int", numbers};
        case ArgKind::Float: return {"float", numbers};  // the same limit: see the loader
        case ArgKind::String: return {"string", {{"type", "string"}}};
        case ArgKind::Enum:
            if (m.enumeration) return {"enum " + m.enumeration->name, EnumSchema(*m.enumeration, ctx)};
            break;
    }
    // Reached by an enum parameter with no enumeration attached, or by a kind not listed above:
    // any scalar passes, with no limit on numbers.
    return {"any", {{"type", {"boolean", "number", "string"}}}};
}

// A hook: a list of calls whose text names a registered method of a component type (or of the
// scene object) and whose argument is of the kind that method takes.
Json HookSchema(SchemaContext& ctx) {
    // Keyed by the argument kind, so the schema needs one rule per kind instead of one per method.
    // The ordered map also keeps the rules in the same order from run to run.
    std::map<std::string, CallGroup> groups;
    for (const TypeInfo* t : TypeRegistry::Get().All()) {
        const bool object = !t->isComponent && t->name == "GameObject";
        if (!t->isComponent && !object) continue;
        // Collected per type first, so that a type name is written once per group: Open and Close
        // of Door become Door\.(?:Open|Close).
        std::map<std::string, std::vector<std::string>> byGroup;
        for (const MethodInfo* m : MethodsOf(*t)) {
            auto [key, arg] = ArgSchema(*m, ctx);
            groups[key].arg = arg;
            byGroup[key].push_back(m->name);
        }
        for (auto& [key, names] : byGroup) {
            if (object) {
                for (auto& n : names) groups[key].objectMethods.push_back(n);
                continue;
            }
            std::string joined;
            for (auto& n : names) joined += (joined.empty() ? "" : "|") + n;
            groups[key].componentCalls.push_back(t->name + "\\.(?:" + joined + ")");
        }
    }
    // The union of all groups gives the pattern that every call must match. The group rules alone
    // would let an unknown method through, since none of their conditions would hold for it.
    CallGroup all;
    Json rules = Json::array();
    for (auto& [key, g] : groups) {
        all.componentCalls.insert(all.componentCalls.end(), g.componentCalls.begin(), g.componentCalls.end());
        all.objectMethods.insert(all.objectMethods.end(), g.objectMethods.begin(), g.objectMethods.end());
        // The condition requires "call" because "properties" holds trivially when the property is
        // absent. Without it, an entry lacking "call" would trigger every group's rule and bury
        // the real error.
        Json when = {{"required", {"call"}}, {"properties", {{"call", {{"pattern", g.Pattern()}}}}}};
        // A null argument schema marks the group that takes none, where "arg" is forbidden; in the
        // other groups it is mandatory.
        Json then = g.arg.is_null() ? Json{{"not", {{"required", {"arg"}}}}}
                                    : Json{{"required", {"arg"}}, {"properties", {{"arg", g.arg}}}};
        rules.push_back({{"if", when}, {"then", then}});
    }
    Json anyArg = IntSchema();
    anyArg["type"] = {"boolean", "number", "string"};
    anyArg["description"] = "The call's constant argument, of the kind the method takes";
    // "arg" has to be listed here even though the rules describe it again: additionalProperties
    // looks only at the properties beside it, not at those inside allOf.
    Json call = {{"type", "object"},
                 {"required", {"call"}},
                 {"additionalProperties", false},
                 {"properties",
                  {{"call",
                    {{"type", "string"},
                     {"pattern", all.Pattern()},
                     {"description", "\"#id:Type.Method\": a registered method of a component of the object with that id, "
                                     "or \"#id.SetActive\" for the object itself"}}},
                   {"arg", anyArg}}},
                 {"allOf", rules}};
    return {{"type", "array"}, {"description", "Calls made in order when the hook fires"}, {"items", call}};
}

// Lists what a component may contain but not what it must. The required fields are added where
// LevelSchema dispatches on the type, so that an override can use this same definition and set
// just a few fields.
Json ComponentSchema(const TypeInfo& t, SchemaContext& ctx) {
    Json props = Json::object();
    props["type"] = {{"const", t.name}, {"description", "The component type"}};
    for (const FieldInfo* fi : t.AllFields()) props[fi->name] = FieldSchema(t.name, *fi, ctx);
    // A field of the type's own named "enabled" keeps its schema; this one only fills the gap.
    if (!props.contains("enabled"))
        props["enabled"] = {{"type", "boolean"}, {"description", t.name + ".enabled: the component starts enabled (true unless set)"}};
    // The hover of a component names what its hooks may call, with the kind of argument.
    std::string calls;
    for (const MethodInfo* m : MethodsOf(t))
        calls += (calls.empty() ? "" : ", ") + m->name + (m->param == ArgKind::None ? "" : " (" + m->ParamName() + ")");
    std::string desc = t.name + " component" + (calls.empty() ? "" : "; hooks may call " + calls);
    return {{"type", "object"}, {"description", desc}, {"additionalProperties", false}, {"properties", props}};
}

// A scene object: either its own components and children, or a placed template with overrides.
// A template file's root may also carry "$schema".
Json ObjectSchema(bool fileRoot, const Json& templateName) {
    Json vec3 = {{"type", "array"}, {"items", FloatSchema()}, {"minItems", 3}, {"maxItems", 3}};
    // Takes the schema by value, so vec3 can be described once as a rotation and again as a scale.
    auto with = [](Json s, const std::string& d) {
        s["description"] = d;
        return s;
    };
    Json common = {{"id", {{"type", "string"}, {"pattern", std::string("^") + kIdPattern + "$"},
                           {"description", "Unique in its file; \"#id\" refers to the object"}}},
                   {"name", {{"type", "string"}, {"description", "The object's name"}}},
                   {"tag", {{"type", "string"}, {"description", "The object's tag (\"Player\", \"MainCamera\", ...)"}}},
                   {"active", {{"type", "boolean"}, {"description", "The object's own active flag (true unless set)"}}},
                   {"position", with({{"type", "array"}, {"minItems", 3}, {"maxItems", 3},
                                      {"items", {{"type", "number"}, {"minimum", -Mathf::WorldLimit}, {"maximum", Mathf::WorldLimit}}}},
                                     "Local position [x, y, z], within the world's edge on each axis")},
                   {"rotation", with(vec3, "Local rotation, Euler angles [x, y, z] in degrees")},
                   {"scale", with(vec3, "Local scale [x, y, z]")},
                   {"source", {{"type", "string"}, {"description", "What wrote this object (a generator's module and line); error messages name it"}}}};
    // The shared properties are copied into both forms, not referenced, because each form closes
    // itself with additionalProperties and would reject names declared elsewhere.
    Json plain = common;
    if (fileRoot) {
        plain["$schema"] = {{"type", "string"}, {"description", "The schema an editor checks this file against"}};
        plain["$comment"] = {{"type", "string"}, {"description", "A note for the file's readers"}};
    }
    plain["components"] = {{"type", "array"}, {"description", "The object's components, in order"},
                           {"items", {{"$ref", "#/$defs/Component"}}}};
    plain["children"] = {{"type", "array"}, {"description", "Child objects"}, {"items", {{"$ref", "#/$defs/SceneObject"}}}};
    Json placed = common;
    placed["template"] = with(templateName, "The template placed here, \"templates/NAME\"");
    placed["override"] = {{"$ref", "#/$defs/Override"}};
    // The presence of "template" alone picks the form, so "components" or "children" beside it is
    // an error, as is "override" without it.
    return {{"type", "object"},
            {"if", {{"required", {"template"}}}},
            {"then", {{"additionalProperties", false}, {"properties", placed}}},
            {"else", {{"additionalProperties", false}, {"properties", plain}}}};
}

}  // namespace

// Collects the names a level may mention. Names that CheckName rejects are skipped silently, while
// those that are not UTF-8 are skipped with a warning.
SchemaNames SchemaNamesOf(GameData& data) {
    SchemaNames names;
    for (auto& [kind, assets] : data.Assets().All())
        for (auto& [name, asset] : assets) names.assets[kind].push_back(name);
    namespace fs = std::filesystem;
    // With an error code, a missing templates folder ends the walk at once and leaves the list
    // empty instead of throwing.
    std::error_code ec;
    const fs::path dir = data.root() / "templates";
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // Gives the name as levels write it: templates/props/crate.json under the data root
        // becomes "templates/props/crate", with forward slashes on every platform.
        std::string rel = fs::relative(it->path(), data.root(), ec).replace_extension().generic_string();
        if (ec || !GameData::CheckName(rel).empty()) continue;
        if (!IsUtf8Name(rel)) {
            // Level data is UTF-8 JSON, so no level can name this file, and the schema (JSON
            // too) could not list it.
            const std::string shown = Json(rel).dump(-1, ' ', false, Json::error_handler_t::replace);
            Diag::Warn(data.DisplayName(shown.substr(1, shown.size() - 2)) +
                       ".json: a template file name that is not UTF-8 text; no level can name it, and it is left out");
            continue;
        }
        names.templates.push_back(rel);
    }
    // Directory order is unspecified, so sorting keeps the schema stable between runs and
    // machines.
    std::sort(names.templates.begin(), names.templates.end());
    return names;
}

Json LevelSchema(const SchemaNames* names) {
    SchemaContext ctx;
    ctx.names = names;
    Json componentNames = Json::array();
    Json dispatch = Json::array();
    Json overrides = Json::object();
    for (const TypeInfo* t : TypeRegistry::Get().All()) {
        // The scene object's own entry holds hook methods only.
        if (!t->isComponent && t->name == "GameObject") continue;
        if (!t->isComponent) {
            // Building another type's schema may already have added this record, so a filled entry
            // is kept and only a missing or empty one is built.
            if (!ctx.defs.contains(t->name) || ctx.defs[t->name].empty()) ctx.defs[t->name] = RecordSchema(*t, ctx);
            continue;
        }
        ctx.defs[t->name] = ComponentSchema(*t, ctx);
        componentNames.push_back(t->name);
        // A field is listed only if it is both required and a Config field. A type with one such
        // field, speed, yields ["type", "speed"].
        Json required = Json::array({"type"});
        for (const FieldInfo* fi : t->AllFields())
            if (fi->required && fi->role == FieldRole::Config) required.push_back(fi->name);
        // As in the hook rules, the condition requires "type" so that a component without one does
        // not match every branch. The "required" beside "$ref" counts in the draft named below;
        // drafts up to 7 ignore what stands next to a reference.
        dispatch.push_back({{"if", {{"required", {"type"}}, {"properties", {{"type", {{"const", t->name}}}}}}},
                            {"then", {{"$ref", "#/$defs/" + t->name}, {"required", required}}}});
        // An override sets fields of a component the template has; its type is the key.
        overrides[t->name] = {{"$ref", "#/$defs/" + t->name}, {"not", {{"required", {"type"}}}}};
    }
    ctx.defs["EventHook"] = HookSchema(ctx);
    // The type picks the definition; the names come first, so that an editor offers them.
    Json typeNames = {{"properties", {{"type", {{"enum", componentNames}, {"description", "The component type"}}}}}};
    // This entry also rejects unknown types: a misspelled name matches none of the conditions
    // after it and would otherwise pass with any fields.
    dispatch.insert(dispatch.begin(), typeNames);
    ctx.defs["Component"] = {{"type", "object"}, {"required", {"type"}}, {"allOf", dispatch}};
    ctx.defs["Override"] = {{"type", "object"},
                            {"description", "Fields set on the placed copy, per component type of the template's root object"},
                            {"additionalProperties", false},
                            {"properties", overrides}};
    // Starts from the schema of an ordinary template reference, which may be null, and narrows it
    // to a string, since a placed template must be named. Dropping the null relies on it being the
    // last enum entry; in any other position a real template name would be lost.
    Json templateName = CodecFor<TemplateRef>()->Schema(ctx);
    templateName.erase("type");
    if (templateName.contains("enum")) templateName["enum"].erase(templateName["enum"].size() - 1);  // no null here
    templateName["type"] = "string";
    // Nested objects and file roots need separate definitions, because only a root may carry
    // "$schema" and "$comment".
    ctx.defs["SceneObject"] = ObjectSchema(false, templateName);
    ctx.defs["TemplateFile"] = ObjectSchema(true, templateName);

    Json scene = {{"additionalProperties", false},
                  {"required", {"objects"}},
                  {"properties",
                   {{"$schema", {{"type", "string"}, {"description", "The schema an editor checks this file against"}}},
                    {"$comment", {{"type", "string"}, {"description", "A note for the file's readers (what wrote it)"}}},
                    {"objects", {{"type", "array"}, {"description", "The scene's root objects"},
                                 {"items", {{"$ref", "#/$defs/SceneObject"}}}}}}}};
    // The "objects" key decides how the file is read. One that misspells it is checked as a
    // template and fails there on the unknown property. The outer level does not forbid extra
    // properties, since it declares none itself and would reject every key; each branch closes
    // itself instead.
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "Stonewood level"},
            {"description", "A scene file (data/scenes/NAME.json, {\"objects\": [...]}) or a template file "
                            "(data/templates/NAME.json, one scene object)"},
            {"type", "object"},
            {"if", {{"required", {"objects"}}}},
            {"then", scene},
            {"else", {{"$ref", "#/$defs/TemplateFile"}}},
            {"$defs", ctx.defs}};
}
