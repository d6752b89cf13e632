/*
 * Writes a world, an object or a component as JSON for inspection. World goes through the objects,
 * Object through the components, and Component through the registered fields, whose codecs produce
 * the values. Objects are written without their children, so the hierarchy shows in their paths.
 */
#include "engine/data/StateDump.h"

#include "engine/core/Format.h"
#include "engine/reflect/Codecs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"

namespace StateDump {

Json Component(const ::Component& c) {
    Json fields = Json::object();
    // A component without type information still gets its name and enabled flag, with empty
    // fields. The accessors receive the address of the Component base as an untyped pointer, so
    // they must expect that address.
    if (const TypeInfo* t = c.type())
        for (const FieldInfo* fi : t->AllFields())
            fields[fi->name] = fi->codec->Write(fi->access(const_cast<void*>(static_cast<const void*>(&c))));
    return {{"type", c.TypeName()}, {"enabled", c.enabled()}, {"fields", fields}};
}

Json Object(const GameObject& go) {
    Json comps = Json::array();
    for (auto& c : go.Components())
        if (c) comps.push_back(Component(*c));
    // The transform is used unchecked, so the object must have one.
    const Transform* t = go.transform();
    Quaternion rot = t->rotation();
    Vector3 pos = t->position();
    Json out = {{"path", go.Path()},
                {"id", go.id.empty() ? Json(nullptr) : Json(go.id)},
                {"name", go.name},
                {"tag", go.tag},
                {"active", go.activeSelf()},
                {"activeInHierarchy", go.activeInHierarchy()},
                {"position", CodecFor<Vector3>()->Write(&pos)},
                {"rotation", CodecFor<Quaternion>()->Write(&rot)},
                {"components", comps}};
    return out;
}

Json World(const ::World& w) {
    Json objs = Json::array();
    for (auto& o : w.Objects())
        if (o) objs.push_back(Object(*o));
    // The clock adds up float frame times; seven significant digits is what it really knows.
    return {{"time", std::stod(FormatNumber(w.time()))},
            {"frame", w.frameCount()},
            {"scene", w.sceneName},
            {"buildIndex", w.sceneBuildIndex},
            {"objects", objs}};
}

}  // namespace StateDump
