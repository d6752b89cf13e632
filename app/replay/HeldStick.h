#pragma once

class World;

// The deflection of the last joystick line of an input script. It holds for every stick of the
// scene until the next joystick line: a level may swap the stick's object, and a scene load
// brings a new one, so it is set again before every frame.
class HeldStick {
public:
    void Hold(World& world, float horizontal, float vertical);
    void Apply(World& world) const;
    bool held() const { return m_set; }
    float horizontal() const { return m_h; }
    float vertical() const { return m_v; }

private:
    bool m_set = false;
    float m_h = 0, m_v = 0;
};
