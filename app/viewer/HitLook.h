#pragma once
#include <vector>

#include "app/viewer/Renderer.h"
#include "engine/scene/Ref.h"

class World;
class Shape;
class CharacterHealth;

// Fights made readable, from the characters' health alone: a character that loses health
// flashes and jolts back for a moment, its loss rises over it as a number in the colour of
// hits, and every fighter stands on a ring of its side's colour, so that two fighters close
// together stay two.
class HitLook {
public:
    struct Number {
        Vector3 at;     // over the character's head
        int amount;
        float age;      // seconds
    };
    void Update(World& world, double clock);
    // Tint and jolt of a shape of a character just hit (white and the identity otherwise).
    float Flash(const Shape& shape) const;
    Mat4 Jolt(const Shape& shape) const;
    std::vector<Renderer::Item> Rings(World& world) const;
    const std::vector<Number>& numbers() const { return m_numbers; }

private:
    struct Seen {
        Ref<CharacterHealth> who;
        float health;
        double hitAt;
    };
    const Seen* HitOf(const Shape& shape) const;
    std::vector<Seen> m_seen;
    std::vector<Number> m_numbers;
    double m_clock = 0;
};
