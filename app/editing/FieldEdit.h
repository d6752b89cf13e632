#pragma once
#include <map>
#include <string>

#include "engine/core/Vector3.h"
#include "engine/reflect/FieldCodec.h"

class Component;
class GameObject;
struct FieldInfo;

// The inspector's edits: a field of a running component set through the type registry, as a
// level sets it, while the game runs or is paused, and the line that makes the change lasting.
namespace FieldEdit {

// What the inspector lets one change in place: numbers, truth values and enumerations.
enum class Kind { None, Bool, Int, Float, Enum };
Kind KindOf(const FieldInfo& field);
// The names of an enumeration field, in order; empty for other kinds.
std::vector<std::string> EnumNames(const FieldInfo& field);

// Sets `field` of `comp` to `value` (a JSON value as a level writes it: 3, 2.5, true, "Wood")
// with the field's own codec and range, then lets the component take in the change. Returns ""
// when done, else why not (the field is left as it was).
std::string Apply(Component& comp, const std::string& field, const Json& value);

// id -> "source" (what wrote it) of every object of a scene document that has an id, the inner
// ones taking their parent's.
std::map<std::string, std::string> Sources(const Json& scene);
// The source of an object by its id, or of the placement or parent it belongs to
// ("p.hall.building" -> "p.hall"); "" when none.
std::string SourceOf(const std::map<std::string, std::string>& sources, const std::string& id);

// The line that makes the change lasting: where it belongs (the level module's line that made
// the object, or the scene file), the object, the component, the field and the value.
//   scripts/levelgen/levels/green_valley.py:23: #p.hall Building.progressionEffect = 30
std::string PasteLine(const GameObject& go, const Component& comp, const std::string& field, const Json& value,
                      const std::string& source);

// The point of the ground plane (y = 0) under a point of the window (pixels, y down), from the
// view-projection matrix (column-major 4x4). False when the ray misses the ground.
bool GroundPoint(const float viewProj[16], float x, float y, float width, float height, Vector3& out);

}  // namespace FieldEdit
