#pragma once
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/scene/Ref.h"

class World;
class GameObject;

// A scripted player that drives the on-screen joystick as a sensible person would: it gathers
// what the next stage of its base lacks, builds, buys troops and the catapult when it can afford
// them, fights back when the enemy leader comes close or hits one of its buildings, and steps
// aside when something solid blocks its way. It sees only what a player sees on screen
// (positions, counters, costs) and acts only through the stick.
class Autopilot {
public:
    // Decides and sets the stick for the coming frame.
    void Tick(World& world);
    // What it is doing, for the progress line ("gather Wood", "build House", ...).
    const std::string& activity() const { return m_activity; }
    float stickH() const { return m_h; }
    float stickV() const { return m_v; }

private:
    void Choose(World& world);
    void Steer(World& world, const Vector3& from, float yawOffset);
    void StartEscape(World& world, const Vector3& me, const Vector3& heading);

    Vector3 m_target;
    float m_arrive = 0.5f;  // stop within this distance of the target
    bool m_hasTarget = false;
    std::string m_activity = "idle";
    double m_nextDecision = 0;
    double m_nextPath = 0;
    std::vector<Vector3> m_path;
    size_t m_corner = 0;
    Vector3 m_lastPos;
    double m_lastMoveCheck = 0;
    int m_stuckCount = 0;
    // Side-stepping out of a jam (a wall end, the leader, a corner): until this time the
    // stick points along m_escapeDir instead of along the path.
    double m_escapeUntil = 0;
    Vector3 m_escapeDir;
    int m_escapes = 0;  // side steps in a row without getting anywhere
    float m_h = 0, m_v = 0;
    Ref<GameObject> m_focus;  // the node, building or zone it works at
    double m_focusSince = 0;
};
