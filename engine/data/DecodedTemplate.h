#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/reflect/FieldCodec.h"

class GameData;
class GameObject;
class Transform;
class World;
struct FieldInfo;

// A template file decoded once, for the copies made while a level runs: its objects, their
// components and fields are looked up once, so that a copy applies them in file order without
// walking the document's keys, checking them or keeping places for messages. The values are
// still read by their codecs (each copy's references bind inside that copy, and hooks name the
// place they were read at), and a copy is exactly what reading the document would make.
// Only a template that reads without any error and places no other template is decoded.
class DecodedTemplate {
public:
    // Null when the document is not of the kind decoded (its copies are then read from it).
    static std::unique_ptr<DecodedTemplate> Decode(const Json& root, const std::string& fileName);

    // Builds copy number `copy` (its ids "id@copy") under `parent`, without activating it.
    // Problems (which a template that read cleanly cannot have) go to `errors`.
    GameObject* Build(World& world, GameData& data, Transform* parent, long long copy, std::vector<std::string>& errors) const;

    // A value of a plain kind (numbers, vectors, rotations, colours), which its codec writes
    // whole whatever the field held, is read once and its bytes are copied.
    static constexpr size_t kPlainBytes = 16;
    struct Field {
        const FieldInfo* info = nullptr;  // null: the component's "enabled"
        const Json* value = nullptr;
        const std::string* key = nullptr;
        bool enabled = true;
        uint8_t plainSize = 0;  // bytes of `plain` to copy instead of reading `value`
        alignas(8) unsigned char plain[kPlainBytes] = {};
    };
    struct Part {
        const TypeInfo* type = nullptr;
        std::string typeName;  // as written
        std::vector<Field> fields;
    };
    struct Object {
        std::string createName;  // its id, or "GameObject"
        std::optional<std::string> id;
        std::string label;  // its segment of the path hooks are read at
        std::optional<std::string> name, tag;
        std::optional<Vector3> position, scale;
        std::optional<Quaternion> rotation;
        std::optional<bool> active;
        std::vector<Part> parts;
        std::vector<Object> children;
    };

private:
    class Context;
    GameObject* BuildObject(const Object& o, Transform* parent, World& world, Context& ctx) const;

    std::string m_file;
    Object m_root;
};
