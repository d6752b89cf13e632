#pragma once
#include <cstdint>
#include <memory>

// Base of everything a Ref can point at (scene objects and components). The life token dies with
// the object, which is how a Ref knows its target is gone.
class Object {
public:
    Object() : m_life(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::shared_ptr<char>& LifeToken() const { return m_life; }

private:
    std::shared_ptr<char> m_life;
};
