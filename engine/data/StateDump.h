#pragma once
#include "engine/reflect/FieldCodec.h"

class World;
class GameObject;
class Component;

// The state of a scene as JSON, through the type registry: every registered field of every
// component, configured and runtime state alike. References read as "#id:Type" (or the object's
// path where it has no id), empty ones as null.
namespace StateDump {
// {"type", "enabled", "fields": {...}}
Json Component(const ::Component& c);
// {"path", "id", "name", "tag", "active", "activeInHierarchy", "position", "rotation", "components"}
Json Object(const GameObject& go);
// {"time", "frame", "scene", "buildIndex", "objects": [...]}, objects in creation order.
Json World(const ::World& w);
}  // namespace StateDump
