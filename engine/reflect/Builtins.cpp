// Registry entries of the engine's own scene-object type, so hooks can reach
// "#id.SetActive".
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/GameObject.h"

static const bool g_gameObjectRegistered = [] {
    TypeInfo& t = TypeRegistry::Get().Add("GameObject", std::type_index(typeid(GameObject)));
    t.isInstance = [](const Object* o) { return dynamic_cast<const GameObject*>(o) != nullptr; };
    t.methods.push_back({"SetActive", ArgKind::Bool, [](Object* o, const Arg& a) {
                             bool on = false;
                             if (ArgTo<bool>(a, on)) static_cast<GameObject*>(o)->SetActive(on);
                         }});
    return true;
}();
