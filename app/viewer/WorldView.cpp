#include "app/viewer/WorldView.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Shape.h"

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
    return MeshKind::Box;
}

Animator* AnimatorAbove(GameObject* go) {
    for (Transform* t = go->transform(); t; t = t->parent())
        if (auto* a = t->gameObject()->GetComponent<Animator>()) return a;
    return nullptr;
}

// A small motion around the animated object's position that shows what its animator plays.
Mat4 AnimationPose(Animator* a, double clock) {
    if (!a) return Mat4();
    Vector3 pivot = a->transform()->position();
    const std::string& s = a->currentStateName();
    float t = a->normalizedTime();
    float ct = static_cast<float>(clock);
    Vector3 offset;
    Quaternion turn = Quaternion::identity();
    auto in = [&](const char* name) { return s.find(name) != std::string::npos; };
    if (in("Dance")) {
        turn = Quaternion::Euler(0, ct * 360.0f, 0);
        offset.y = 0.15f * std::fabs(std::sin(ct * 8));
    } else if (in("Attack") || in("Minning") || in("Cutting")) {
        Vector3 right = a->transform()->right();
        turn = Quaternion::AngleAxis(25.0f * std::sin(t * 6.2831853f), right);
    } else if (in("Resource Hit") || in("Hit")) {
        offset.x = 0.08f * std::sin(ct * 60);
        offset.z = 0.08f * std::cos(ct * 50);
    } else if (in("Fire")) {
        Vector3 right = a->transform()->right();
        turn = Quaternion::AngleAxis(-40.0f * std::sin(t * 3.14159265f), right);
    } else if (in("Death") || in("Die")) {
        turn = Quaternion::AngleAxis(80.0f * std::min(1.0f, t * 3), a->transform()->right());
    }
    if (a->GetBool("Move")) offset.y += 0.1f * std::fabs(std::sin(ct * 12));
    Mat4 toPivot = Mat4::TRS(pivot + offset, turn, Vector3::one());
    Mat4 fromPivot = Mat4::TRS(-pivot, Quaternion::identity(), Vector3::one());
    return toPivot * fromPivot;
}

}  // namespace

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
    Mat4 view = Mat4::View(eye, rot);
    Mat4 proj = Mat4::Perspective(fov, static_cast<float>(width) / static_cast<float>(std::max(1, height)), nearP, farP);
    r.Begin(width, height, view, proj, sky);
    m_viewProj = r.ViewProj();
    r.Ground({0.42f, 0.62f, 0.3f, 1}, 400);

    double clock = world.time();
    for (auto* cc : world.FindObjectsOfType<CharacterController>()) {
        Vector3 p = cc->transform()->position();
        r.BlobShadow(p, std::max(0.3f, cc->radius() * 1.3f));
    }
    for (Shape* s : world.FindObjectsOfType<Shape>()) {
        if (!s->isActiveAndEnabled()) continue;
        Transform* t = s->transform();
        Vector3 scale = Vector3::Scale(t->lossyScale(), s->size);
        Quaternion q = t->rotation();
        Vector3 pos = t->position() + q * Vector3::Scale(t->lossyScale(), s->center);
        Mat4 model = Mat4::TRS(pos, q, scale);
        if (Animator* a = AnimatorAbove(s->gameObject())) model = AnimationPose(a, clock) * model;
        r.Draw({KindOf(s->mesh), model, s->color()});
    }
    r.Flush();
}
