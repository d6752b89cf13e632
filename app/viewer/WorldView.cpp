#include "app/viewer/WorldView.h"

#include <algorithm>
#include <cmath>

#include "app/viewer/Pose.h"
#include "engine/animation/Animator.h"
#include "engine/core/Mathf.h"
#include "engine/scene/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Shape.h"
#include "game/characters/PlayerMovement.h"
#include "game/match/ScoreManager.h"

namespace {

MeshKind KindOf(PrimitiveMesh m) {
    switch (m) {
        case PrimitiveMesh::Box: return MeshKind::Box;
        case PrimitiveMesh::Sphere: return MeshKind::Sphere;
        case PrimitiveMesh::Cylinder: return MeshKind::Cylinder;
        case PrimitiveMesh::Capsule: return MeshKind::Capsule;
        case PrimitiveMesh::Cone: return MeshKind::Cone;
        case PrimitiveMesh::Disc: return MeshKind::Disc;
    }
    // Reached only by a value outside the listed ones, which is drawn as a box.
    return MeshKind::Box;
}

// A shape lying flat on the ground: a disc facing up, or a slab no thicker than a few
// centimetres (a level's own ground is one) whose top is at most that high. These are the
// marks the ground layers are made of.
bool LiesOnGround(const Shape& s, const Mat4& model) {
    // Row 1 of the translation column: the height of the shape's centre.
    float top = model.at(1, 3);
    if (s.mesh == PrimitiveMesh::Disc) {
        // Its face points along its Y axis, which must stand (nearly) upright.
        float ux = model.at(0, 1), uy = model.at(1, 1), uz = model.at(2, 1);
        // Dividing out the axis length makes this a test of tilt alone: at 20 degrees the cosine
        // is 0.94 and passes, at 30 it is 0.87 and fails. The absolute value lets a disc turned
        // face down pass too.
        return top <= 0.12f && std::fabs(uy) > 0.9f * std::sqrt(ux * ux + uy * uy + uz * uz) && uy != 0.0f;
    }
    if (s.mesh != PrimitiveMesh::Box) return false;
    // Half the box's vertical extent after rotation. A level slab 0.1 thick centred at 0.05 has
    // its top at 0.1 and passes; tilting a wide slab adds its width to the sum, so a ramp is
    // refused.
    float halfHeight = 0.5f * (std::fabs(model.at(1, 0)) + std::fabs(model.at(1, 1)) + std::fabs(model.at(1, 2)));
    return halfHeight <= 0.06f && top + halfHeight <= 0.12f;
}

const Color kPlayerSilhouette{0.45f, 0.7f, 1.0f, 0.55f};
const Color kGrass{0.42f, 0.62f, 0.3f, 1};

constexpr float kDesignAspect = 16.0f / 9.0f;
constexpr float kFlightSeconds = 1.4f;

}  // namespace

void WorldView::FitToShape(Vector3& eye, const Quaternion& rot, float& fovDeg, float aspect) {
    if (!(aspect > 0) || aspect >= kDesignAspect) return;
    const float deg = 3.14159265f / 180;
    float ratio = kDesignAspect / aspect;  // how much narrower than the design
    // A wider lens takes part of it; stepping back the rest. Not all of the width comes back:
    // a phone held upright shows about two thirds of it, and more of the depth instead.
    float wanted = std::pow(ratio, 0.72f);
    float lens = std::min(fovDeg * (1 + 0.25f * (ratio - 1) / 2.2f), fovDeg + 14);
    float before = std::tan(fovDeg * deg / 2), after = std::tan(lens * deg / 2);
    fovDeg = lens;
    float back = wanted * before / after;  // the distance to the looked-at point grows by this
    Vector3 forward = rot * Vector3::forward();
    float distance = forward.y < -0.05f ? eye.y / -forward.y : 20.0f;
    eye = eye - forward * (distance * (back - 1));
    // And a little ahead, over the ground: the player stands lower on an upright screen, with
    // more of the field in front of it than behind.
    Vector3 ahead(forward.x, 0, forward.z);
    if (float len = ahead.magnitude(); len > 0.05f) eye = eye + ahead * (0.22f * distance * (back - 1) / len);
}

void WorldView::Follow(Vector3& eye, Quaternion& rot, float& fov, double clock) {
    float dt = m_haveView ? static_cast<float>(std::max(0.0, clock - m_clock)) : 0;
    m_clock = clock;
    bool cut = !m_haveView || Vector3::Distance(eye, m_goalEye) > 4 || Quaternion::Angle(rot, m_goalRot) > 12;
    m_goalEye = eye;
    m_goalRot = rot;
    if (cut && m_haveView) {
        // From what is on screen now, even in the middle of another flight.
        m_flyEye = m_eye;
        m_flyRot = m_rot;
        m_flyFov = m_fov;
        m_fly = 0;
    } else if (!m_haveView && ScoreManager::Instance) {
        // A match's first view comes down from high above the one the level opens with.
        Vector3 forward = rot * Vector3::forward();
        m_flyEye = eye - forward * 14 + Vector3(0, 10, 0);
        m_flyRot = rot;
        m_flyFov = fov;
        m_fly = 0;
    }
    m_haveView = true;
    m_eye = eye;
    m_rot = rot;
    m_fov = fov;
    if (m_fly >= 1) return;
    m_fly = std::min(1.0f, m_fly + dt / kFlightSeconds);
    float t = Mathf::SmoothStep01(m_fly);
    eye = Vector3::LerpUnclamped(m_flyEye, eye, t);
    rot = Quaternion::Slerp(m_flyRot, rot, t);
    fov = m_flyFov + (fov - m_flyFov) * t;
    // What is shown is where a cut during the flight flies on from.
    m_eye = eye;
    m_rot = rot;
    m_fov = fov;
}

void WorldView::Draw(World& world, Renderer& r, int width, int height) {
    Camera* cam = Camera::main();
    if (!cam) cam = Camera::First();
    Vector3 eye{0, 18, -18};
    Quaternion rot = Quaternion::Euler(45, 0, 0);
    float fov = 60, nearP = 0.3f, farP = 500;
    Color sky{0.45f, 0.7f, 0.95f, 1};
    if (cam) {
        eye = cam->transform()->position();
        rot = cam->transform()->rotation();
        fov = cam->fieldOfView;
        nearP = cam->nearClipPlane;
        farP = cam->farClipPlane;
        sky = cam->backgroundColor;
    }
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    FitToShape(eye, rot, fov, aspect);
    Follow(eye, rot, fov, world.time());
    Mat4 view = Mat4::View(eye, rot);
    Mat4 proj = Mat4::Perspective(fov, aspect, nearP, farP);
    r.Begin(width, height, view, proj, sky);
    m_viewProj = r.ViewProj();
    r.Ground(kGrass, 400);
    // The meadow is not one flat colour: wide, soft patches of lighter and darker grass lie on
    // it, each a little larger than the last (each in a layer of its own), all larger than a
    // base's ground so that every mark of the level lies on them.
    for (int i = 0; i < 14; ++i) {
        unsigned h = static_cast<unsigned>(i + 1) * 2654435761u;
        float x = static_cast<float>(h % 1000) / 1000.0f * 40 - 20, z = static_cast<float>((h >> 10) % 1000) / 1000.0f * 40 - 20;
        float size = 23.5f + 0.5f * static_cast<float>(i), k = (i % 2 ? 1.05f : 0.95f);
        float turn = static_cast<float>((h >> 20) % 360);
        Color c{kGrass.r * k, kGrass.g * (k > 1 ? 1.03f : 0.97f), kGrass.b * k, 1};
        r.Decal({MeshKind::Disc, Mat4::TRS({x, 0.005f, z}, Quaternion::Euler(0, turn, 0), {size, 1, size * 0.7f}), c});
    }
    m_look.Update(world, world.time());
    m_hits.Update(world, world.time());
    for (const Renderer::Item& ring : m_hits.Rings(world)) r.Decal(ring);
    for (const Renderer::Item& ring : m_look.Outlines(world)) r.Decal(ring);

    double clock = world.time();
    const Transform* player = PlayerMovement::Instance ? PlayerMovement::Instance->transform() : nullptr;
    for (Shape* s : world.FindObjectsOfType<Shape>()) {
        if (!s->isActiveAndEnabled() || !m_look.Shows(*s)) continue;
        Transform* t = s->transform();
        Vector3 scale = Vector3::Scale(t->lossyScale(), s->size);
        Quaternion q = t->rotation();
        Vector3 pos = t->position() + q * Vector3::Scale(t->lossyScale(), s->center);
        Mat4 model = Mat4::TRS(pos, q, scale);
        // The nearest animator above poses the model; a limb between it and the shape swings.
        Animator* animator = nullptr;
        const Transform* limb = nullptr;
        Limb kind = Limb::None;
        bool playerPart = false;
        for (const Transform* up = t; up; up = up->parent()) {
            if (up == player) playerPart = true;
            if (animator) continue;
            if (auto* a = up->gameObject()->GetComponent<Animator>()) {
                animator = a;
            } else if (!limb && LimbNamed(up->gameObject()->name) != Limb::None) {
                limb = up;
                kind = LimbNamed(up->gameObject()->name);
            }
        }
        if (animator) {
            if (limb) model = LimbTransform(*limb, animator->transform()->rotation(), LimbPose(*animator, kind, clock)) * model;
            model = ModelPose(*animator, clock) * model;
        }
        model = m_hits.Jolt(*s) * m_look.Bounce(*s) * model;
        Renderer::Item item{KindOf(s->mesh), model, m_look.Colour(*s, eye, player ? player->position() : eye)};
        if (float flash = m_hits.Flash(*s); flash > 0) {
            Color& c = item.color;
            c = {c.r + (1 - c.r) * flash, c.g + (0.95f - c.g) * flash, c.b + (0.9f - c.b) * flash, c.a};
        }
        if (LiesOnGround(*s, model)) {
            // A side's ground under its base: a tint of the grass within a border of the side's
            // own colour, rather than a flat patch of paint half the screen wide.
            float sx = std::hypot(model.at(0, 0), model.at(2, 0)), sz = std::hypot(model.at(0, 2), model.at(2, 2));
            if (s->mesh == PrimitiveMesh::Disc && sx * sz > 80) {
                Color c = item.color;
                item.color = {kGrass.r + (c.r - kGrass.r) * 0.3f, kGrass.g + (c.g - kGrass.g) * 0.3f, kGrass.b + (c.b - kGrass.b) * 0.3f, 1};
                Mat4 rim = model * Mat4::TRS({0, 0, 0}, Quaternion::identity(), {0.985f, 1, 0.985f});  // a layer above the disc
                r.Decal({MeshKind::Ring, rim, {c.r * 0.75f, c.g * 0.75f, c.b * 0.8f, 1}});
            }
            r.Decal(item);
        }
        else if (playerPart && item.color.a >= 1.0f) r.Silhouette(item, kPlayerSilhouette);
        else if (player && item.color.a >= 1.0f && m_look.Encloses(*s, player->position())) {
            item.color.a = 0.35f;
            r.Draw(item);
        }
        else r.Draw(item);
    }
    for (const Renderer::Item& e : m_look.Effects(world)) r.Draw(e);
    for (const Renderer::Item& e : m_look.Tools(world)) r.Draw(e);
    r.Flush();
}
