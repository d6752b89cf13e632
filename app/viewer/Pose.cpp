#include "app/viewer/Pose.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Mathf.h"
#include "engine/scene/Transform.h"

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kPi = 3.14159265f;

// The poses' look in one table: angles in degrees, lengths in world units, rates in radians per
// second of the world's clock (`clock`), times as fractions of the state's clip (`t`).
struct PoseLook {
    struct {
        float spin = 40, spinRate = 3;  // the whole model turns to and fro
        float hop = 0.18f, beatRate = 7;  // and hops on every beat, arms and legs to the beat
        float armsUp = -160, armWave = 25, armSpread = 20, legLift = 20, headRoll = 12;
    } dance;
    struct {
        float shake = 0.08f, rateX = 60, rateZ = 50;
    } hit;
    struct {
        float rock = -10;                  // the machine rocks back over the clip
        float fling = -110, flingEnd = 0.5f;  // its arm is up at half the clip, back at the end
    } fire;
    struct {
        float speed = 2.5f;  // down within the first 1/speed of the clip
        float fall = -85, slide = -0.15f, arms = -70;
    } death;
    float flutter = 14;  // a banner's cloth about its pole
    float lean = 3;      // a treetop in the wind
    struct {
        float bob = 0.06f, strideRate = 10, leg = 32, arm = 25;
    } walk;
    // A blow of the tool arm: wound up over the shoulder by windUpEnd, struck down in front by
    // strikeEnd, back at rest by the end of the clip.
    struct {
        float windUp = -200, strike = 150, follow = -50;
        float windUpEnd = 0.3f, strikeEnd = 0.45f, strikeLength = 0.15f, settleLength = 0.55f;
        float bodyLean = -0.08f;  // of the arm's angle, the body leaning into the blow
    } blow;
    struct {
        float armRoll = 3, breathRate = 0.4f;  // breaths a second
    } idle;
};
constexpr PoseLook kPose{};

// A swing of the tool arm through one blow: wind up over the shoulder, strike down in front,
// come back to rest. The blow lands about a third of the way in.
float Blow(float t) {
    const auto& b = kPose.blow;
    if (t < b.windUpEnd) return b.windUp * Mathf::SmoothStep01(t / b.windUpEnd);
    if (t < b.strikeEnd) return b.windUp + b.strike * Mathf::SmoothStep01((t - b.windUpEnd) / b.strikeLength);
    return b.follow * (1 - Mathf::SmoothStep01((t - b.strikeEnd) / b.settleLength));
}

bool Moving(const Animator& a, const StatePoses& s) { return a.GetBool(kMoveParameter) || s.Has(StatePose::Move); }

}  // namespace

Limb LimbNamed(const std::string& n) { return RoleNamed(kLimbNames, n, Limb::None); }

Mat4 ModelPose(const Animator& a, double clock) {
    const Transform* root = a.transform();
    Vector3 pivot = root->position();
    StatePoses s(a.currentStateName());
    float t = a.normalizedTime();
    float ct = static_cast<float>(clock);
    Vector3 offset;
    Quaternion turn = Quaternion::identity();
    if (s.Has(StatePose::Dance)) {
        // A hop on every beat and a slow turn on the spot.
        turn = Quaternion::Euler(0, kPose.dance.spin * std::sin(ct * kPose.dance.spinRate), 0);
        offset.y = kPose.dance.hop * std::fabs(std::sin(ct * kPose.dance.beatRate));
    } else if (s.Has(StatePose::Hit)) {
        offset.x = kPose.hit.shake * std::sin(ct * kPose.hit.rateX);
        offset.z = kPose.hit.shake * std::cos(ct * kPose.hit.rateZ);
    } else if (s.Has(StatePose::Fire)) {
        // The machine rocks back as its arm flings.
        turn = Quaternion::AngleAxis(kPose.fire.rock * std::sin(t * kPi), root->right());
    } else if (s.Has(StatePose::Death)) {
        // Falls over backwards about the heels, and stays down.
        turn = Quaternion::AngleAxis(kPose.death.fall * Mathf::SmoothStep01(t * kPose.death.speed), root->right());
        offset = root->forward() * (kPose.death.slide * Mathf::SmoothStep01(t * kPose.death.speed));
    } else if (s.Has(StatePose::Wave)) {
        // A banner's cloth flutters about its pole.
        turn = Quaternion::AngleAxis(kPose.flutter * std::sin(t * kTau), root->up());
    } else if (s.Has(StatePose::Sway)) {
        // A treetop leans a little in the wind.
        turn = Quaternion::AngleAxis(kPose.lean * std::sin(t * kTau), root->forward());
    } else if (Moving(a, s)) {
        offset.y = kPose.walk.bob * std::fabs(std::sin(ct * kPose.walk.strideRate));
    }
    Mat4 toPivot = Mat4::TRS(pivot + offset, turn, Vector3::one());
    Mat4 fromPivot = Mat4::TRS(pivot * -1.0f, Quaternion::identity(), Vector3::one());
    return toPivot * fromPivot;
}

LimbTurn LimbPose(const Animator& a, Limb limb, double clock) {
    StatePoses s(a.currentStateName());
    float t = a.normalizedTime();
    float ct = static_cast<float>(clock);
    LimbTurn turn;
    if (limb == Limb::Arm) {
        // A throwing arm flings up and over, then settles back.
        const auto& f = kPose.fire;
        if (s.Has(StatePose::Fire)) turn.pitch = t < f.flingEnd ? f.fling * Mathf::SmoothStep01(t / f.flingEnd) : f.fling * (1 - Mathf::SmoothStep01((t - f.flingEnd) / (1 - f.flingEnd)));
        return turn;
    }
    if (s.Has(StatePose::Death)) {
        if (limb == Limb::ArmL || limb == Limb::ArmR) turn.pitch = kPose.death.arms * Mathf::SmoothStep01(t * kPose.death.speed);
        return turn;
    }
    if (s.Has(StatePose::Dance)) {
        const auto& d = kPose.dance;
        float wave = std::sin(ct * d.beatRate);
        if (limb == Limb::ArmL) turn = {d.armsUp + d.armWave * wave, -d.armSpread};
        if (limb == Limb::ArmR) turn = {d.armsUp - d.armWave * wave, d.armSpread};
        if (limb == Limb::LegL) turn.pitch = d.legLift * std::max(0.0f, wave);
        if (limb == Limb::LegR) turn.pitch = d.legLift * std::max(0.0f, -wave);
        if (limb == Limb::Head) turn.roll = d.headRoll * wave;
        return turn;
    }
    // Walking swings the legs and, against them, the arms.
    const auto& w = kPose.walk;
    bool moving = Moving(a, s), swings = s.Has(StatePose::Swing);
    float stride = moving ? std::sin(ct * w.strideRate) : 0.0f;
    if (limb == Limb::LegL) turn.pitch = w.leg * stride;
    if (limb == Limb::LegR) turn.pitch = -w.leg * stride;
    if (limb == Limb::ArmL) turn.pitch = -w.arm * stride;
    if (limb == Limb::ArmR) turn.pitch = w.arm * stride;
    if (swings && limb == Limb::ArmR) turn.pitch = Blow(t);
    if (swings && limb == Limb::Body) turn.pitch = kPose.blow.bodyLean * Blow(t);  // leans into the blow
    // Standing still, the arms hang a little out from the body and breathe.
    const auto& i = kPose.idle;
    if (!moving && !swings && limb == Limb::ArmL) turn.roll = -i.armRoll * (1 + std::sin(ct * kTau * i.breathRate));
    if (!moving && !swings && limb == Limb::ArmR) turn.roll = i.armRoll * (1 + std::sin(ct * kTau * i.breathRate));
    return turn;
}

Mat4 LimbTransform(const Transform& limb, const Quaternion& modelRotation, const LimbTurn& turn) {
    if (turn.pitch == 0 && turn.roll == 0) return Mat4();
    Vector3 joint = limb.position();
    Quaternion local = Quaternion::AngleAxis(turn.roll, Vector3(0, 0, 1)) * Quaternion::AngleAxis(turn.pitch, Vector3(1, 0, 0));
    Quaternion world = modelRotation * local * modelRotation.inverse();
    return Mat4::TRS(joint, world, Vector3::one()) * Mat4::TRS(joint * -1.0f, Quaternion::identity(), Vector3::one());
}
