#include "app/viewer/Pose.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/scene/Transform.h"

namespace {

constexpr float kTau = 6.2831853f;

bool Plays(const std::string& state, const char* name) { return state.find(name) != std::string::npos; }

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A swing of the tool arm through one blow: wind up over the shoulder, strike down in front,
// come back to rest. The blow lands about a third of the way in.
float Blow(float t) {
    if (t < 0.3f) return -200.0f * Smooth(t / 0.3f);
    if (t < 0.45f) return -200.0f + 150.0f * Smooth((t - 0.3f) / 0.15f);
    return -50.0f * (1 - Smooth((t - 0.45f) / 0.55f));
}

bool Swings(const std::string& s) { return Plays(s, "Attack") || Plays(s, "Minning") || Plays(s, "Cutting") || Plays(s, "Gather"); }

bool Moving(const Animator& a) { return a.GetBool("Move") || Plays(a.currentStateName(), "Move") || Plays(a.currentStateName(), "Run"); }

}  // namespace

Limb LimbNamed(const std::string& n) {
    if (n == "Body") return Limb::Body;
    if (n == "Head") return Limb::Head;
    if (n == "ArmL") return Limb::ArmL;
    if (n == "ArmR") return Limb::ArmR;
    if (n == "LegL") return Limb::LegL;
    if (n == "LegR") return Limb::LegR;
    if (n == "Arm") return Limb::Arm;
    return Limb::None;
}

Mat4 ModelPose(const Animator& a, double clock) {
    const Transform* root = a.transform();
    Vector3 pivot = root->position();
    const std::string& s = a.currentStateName();
    float t = a.normalizedTime();
    float ct = static_cast<float>(clock);
    Vector3 offset;
    Quaternion turn = Quaternion::identity();
    if (Plays(s, "Dance")) {
        // A hop on every beat and a slow turn on the spot.
        turn = Quaternion::Euler(0, 40.0f * std::sin(ct * 3), 0);
        offset.y = 0.18f * std::fabs(std::sin(ct * 7));
    } else if (Plays(s, "Resource Hit") || Plays(s, "Hit")) {
        offset.x = 0.08f * std::sin(ct * 60);
        offset.z = 0.08f * std::cos(ct * 50);
    } else if (Plays(s, "Fire")) {
        // The machine rocks back as its arm flings.
        turn = Quaternion::AngleAxis(-10.0f * std::sin(t * 3.14159265f), root->right());
    } else if (Plays(s, "Death") || Plays(s, "Die")) {
        // Falls over backwards about the heels, and stays down.
        turn = Quaternion::AngleAxis(-85.0f * Smooth(t * 2.5f), root->right());
        offset = root->forward() * (-0.15f * Smooth(t * 2.5f));
    } else if (Plays(s, "Wave")) {
        // A banner's cloth flutters about its pole.
        turn = Quaternion::AngleAxis(14.0f * std::sin(t * kTau), root->up());
    } else if (Plays(s, "Sway")) {
        // A treetop leans a little in the wind.
        turn = Quaternion::AngleAxis(3.0f * std::sin(t * kTau), root->forward());
    } else if (Moving(a)) {
        offset.y = 0.06f * std::fabs(std::sin(ct * 10));
    }
    Mat4 toPivot = Mat4::TRS(pivot + offset, turn, Vector3::one());
    Mat4 fromPivot = Mat4::TRS(pivot * -1.0f, Quaternion::identity(), Vector3::one());
    return toPivot * fromPivot;
}

LimbTurn LimbPose(const Animator& a, Limb limb, double clock) {
    const std::string& s = a.currentStateName();
    float t = a.normalizedTime();
    float ct = static_cast<float>(clock);
    LimbTurn turn;
    if (limb == Limb::Arm) {
        // A throwing arm flings up and over, then settles back.
        if (Plays(s, "Fire")) turn.pitch = t < 0.5f ? -110.0f * Smooth(t / 0.5f) : -110.0f * (1 - Smooth((t - 0.5f) / 0.5f));
        return turn;
    }
    if (Plays(s, "Death") || Plays(s, "Die")) {
        if (limb == Limb::ArmL || limb == Limb::ArmR) turn.pitch = -70.0f * Smooth(t * 2.5f);
        return turn;
    }
    if (Plays(s, "Dance")) {
        float wave = std::sin(ct * 7);
        if (limb == Limb::ArmL) turn = {-160.0f + 25.0f * wave, -20.0f};
        if (limb == Limb::ArmR) turn = {-160.0f - 25.0f * wave, 20.0f};
        if (limb == Limb::LegL) turn.pitch = 20.0f * std::max(0.0f, wave);
        if (limb == Limb::LegR) turn.pitch = 20.0f * std::max(0.0f, -wave);
        if (limb == Limb::Head) turn.roll = 12.0f * wave;
        return turn;
    }
    // Walking swings the legs and, against them, the arms.
    float stride = Moving(a) ? std::sin(ct * 10) : 0.0f;
    if (limb == Limb::LegL) turn.pitch = 32.0f * stride;
    if (limb == Limb::LegR) turn.pitch = -32.0f * stride;
    if (limb == Limb::ArmL) turn.pitch = -25.0f * stride;
    if (limb == Limb::ArmR) turn.pitch = 25.0f * stride;
    if (Swings(s) && limb == Limb::ArmR) turn.pitch = Blow(t);
    if (Swings(s) && limb == Limb::Body) turn.pitch = -0.08f * Blow(t);  // leans into the blow
    if (!Moving(a) && !Swings(s) && limb == Limb::ArmL) turn.roll = -3.0f * (1 + std::sin(ct * kTau * 0.4f));
    if (!Moving(a) && !Swings(s) && limb == Limb::ArmR) turn.roll = 3.0f * (1 + std::sin(ct * kTau * 0.4f));
    return turn;
}

Mat4 LimbTransform(const Transform& limb, const Quaternion& modelRotation, const LimbTurn& turn) {
    if (turn.pitch == 0 && turn.roll == 0) return Mat4();
    Vector3 joint = limb.position();
    Quaternion local = Quaternion::AngleAxis(turn.roll, Vector3(0, 0, 1)) * Quaternion::AngleAxis(turn.pitch, Vector3(1, 0, 0));
    Quaternion world = modelRotation * local * modelRotation.inverse();
    return Mat4::TRS(joint, world, Vector3::one()) * Mat4::TRS(joint * -1.0f, Quaternion::identity(), Vector3::one());
}
