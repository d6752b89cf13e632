#include "engine/data/Schema.h"

#include "engine/reflect/Codecs.h"
#include "engine/reflect/TypeRegistry.h"

Json LevelSchema() {
    SchemaContext ctx;
    Json componentRefs = Json::array();
    Json componentNames = Json::array();
    for (const TypeInfo* t : TypeRegistry::Get().All()) {
        // Every registered type but the scene object's own entry (hook methods only).
        if (!t->isComponent && t->name == "GameObject") continue;
        Json props = Json::object();
        if (t->isComponent) props["type"] = {{"const", t->name}};
        for (const FieldInfo* fi : t->AllFields()) {
            Json s = fi->codec->Schema(ctx);
            if (fi->role == FieldRole::State) s["readOnly"] = true;
            if (fi->required) s["description"] = (s.contains("description") ? s["description"].get<std::string>() + "; " : "") + "required";
            if (fi->min) s["minimum"] = *fi->min;
            if (fi->max) s["maximum"] = *fi->max;
            props[fi->name] = s;
        }
        Json def = {{"type", "object"}, {"additionalProperties", false}};
        if (t->isComponent) {
            if (!props.contains("enabled")) props["enabled"] = {{"type", "boolean"}};
            def["required"] = Json::array({"type"});
            componentRefs.push_back({{"$ref", "#/$defs/" + t->name}});
            componentNames.push_back(t->name);
        }
        def["properties"] = props;
        ctx.defs[t->name] = def;
    }

    Json vec3 = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
    Json id = {{"type", "string"}, {"pattern", "^[^#:@\"\\s]+$"}};
    Json objectRef = {{"$ref", "#/$defs/SceneObject"}};
    Json common = {{"id", id},
                   {"name", {{"type", "string"}}},
                   {"tag", {{"type", "string"}}},
                   {"active", {{"type", "boolean"}}},
                   {"position", vec3},
                   {"rotation", vec3},
                   {"scale", vec3}};
    Json plain = common;
    plain["components"] = {{"type", "array"}, {"items", {{"anyOf", componentRefs}}}};
    plain["children"] = {{"type", "array"}, {"items", objectRef}};
    Json placed = common;
    placed["template"] = {{"type", "string"}, {"pattern", "^templates/[A-Za-z0-9_./-]+$"}};
    placed["override"] = {{"type", "object"},
                          {"propertyNames", {{"enum", componentNames}}},
                          {"additionalProperties", {{"type", "object"}}}};
    Json object = {{"oneOf", Json::array({{{"type", "object"}, {"additionalProperties", false}, {"properties", plain},
                                           {"not", {{"required", {"template"}}}}},
                                          {{"type", "object"}, {"additionalProperties", false}, {"properties", placed},
                                           {"required", {"template"}}}})}};
    std::string objectName = "SceneObject";
    ctx.defs[objectName] = object;

    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "Stonewood level"},
            {"description", "A scene file (data/scenes/NAME.json). Template files are one SceneObject."},
            {"type", "object"},
            {"additionalProperties", false},
            {"required", {"objects"}},
            {"properties", {{"$schema", {{"type", "string"}}}, {"objects", {{"type", "array"}, {"items", objectRef}}}}},
            {"$defs", ctx.defs}};
}
