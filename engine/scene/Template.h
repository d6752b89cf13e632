#pragma once
#include <memory>
#include <string>

class GameObject;
class Transform;
class World;

// A stored scene-object description that can be instantiated any number of times. The level
// data layer provides the JSON-backed kind; tests may provide their own.
class Template {
public:
    virtual ~Template() = default;
    // Builds the objects without running creation or enable; World::Instantiate does that.
    virtual GameObject* Build(World& world, Transform* parent) const = 0;
    std::string name;
};

// A template field in level data ("templates/NAME").
struct TemplateRef {
    std::shared_ptr<const Template> ptr;
    explicit operator bool() const { return static_cast<bool>(ptr); }
    const Template& operator*() const { return *ptr; }
    const Template* operator->() const { return ptr.get(); }
};
