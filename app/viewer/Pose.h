#pragma once
#include <string>

#include "app/viewer/Mat4.h"
#include "app/viewer/ModelRoles.h"

class Animator;
class Transform;

// Procedural poses from what an animator plays: small, and made of a few swings.
//
// A model is the animator's object and the shapes below it. A child object named after a limb
// (kLimbNames in ModelRoles.h) is that limb; the animator's state names say which poses play.

Limb LimbNamed(const std::string& objectName);

// The motion of the whole model about its root (a dance spins, a death falls over, a hit
// shakes), as a world-space transform applied after the model's own.
Mat4 ModelPose(const Animator& animator, double clock);

// The turn of one limb about its joint in the model's own frame, in degrees about the model's
// right axis (positive lifts a hanging limb backwards, negative forwards) and about its forward
// axis (positive spreads a right limb outwards).
struct LimbTurn {
    float pitch = 0, roll = 0;
};
LimbTurn LimbPose(const Animator& animator, Limb limb, double clock);

// A limb's turn as a world-space transform about its joint.
Mat4 LimbTransform(const Transform& limb, const Quaternion& modelRotation, const LimbTurn& turn);
