#include "app/viewer/DebugOverlay.h"

#include <imgui.h>

#include <cmath>
#include <vector>

#include "app/viewer/Renderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"

namespace {

void Circle(std::vector<Vector3>& out, Vector3 c, float r, int axis) {
    const int n = 20;
    for (int i = 0; i < n; ++i) {
        float a0 = 6.2831853f * static_cast<float>(i) / n, a1 = 6.2831853f * static_cast<float>(i + 1) / n;
        auto pt = [&](float a) {
            Vector3 p = c;
            if (axis == 1) { p.x += r * std::cos(a); p.z += r * std::sin(a); }
            else if (axis == 0) { p.y += r * std::cos(a); p.z += r * std::sin(a); }
            else { p.x += r * std::cos(a); p.y += r * std::sin(a); }
            return p;
        };
        out.push_back(pt(a0));
        out.push_back(pt(a1));
    }
}

}  // namespace

void DebugOverlay::DrawWorld(World& world, Renderer& r) {
    if (!visible) return;
    std::vector<Vector3> triggers, solids;
    for (Collider* c : world.FindObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled()) continue;
        auto& out = c->isTrigger ? triggers : solids;
        Transform* t = c->transform();
        Vector3 s = t->lossyScale();
        Vector3 centre = t->TransformPoint(c->center);
        if (auto* b = dynamic_cast<BoxCollider*>(c)) {
            Vector3 h = Vector3::Scale(b->size, s) * 0.5f;
            Quaternion q = t->rotation();
            Vector3 corners[8];
            for (int i = 0; i < 8; ++i)
                corners[i] = centre + q * Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
            int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
            for (auto& e : edges) {
                out.push_back(corners[e[0]]);
                out.push_back(corners[e[1]]);
            }
        } else {
            float radius = 0.5f;
            if (auto* sp = dynamic_cast<SphereCollider*>(c)) radius = sp->radius * std::max({s.x, s.y, s.z});
            else if (auto* cp = dynamic_cast<CapsuleCollider*>(c)) radius = cp->radius * std::max(s.x, s.z);
            else if (auto* cc = dynamic_cast<CharacterController*>(c)) radius = cc->radius * std::max(s.x, s.z);
            Circle(out, centre, radius, 1);
            Circle(out, centre, radius, 0);
        }
    }
    r.Lines(triggers, {1, 0.85f, 0.1f, 1});
    r.Lines(solids, {0.2f, 0.9f, 1, 1});
}

void DebugOverlay::Select(World& world, float x, float y, float width, float height, const Mat4& viewProj) {
    float best = 40 * 40;
    GameObject* pick = nullptr;
    for (auto& o : world.Objects()) {
        if (!o->activeInHierarchy()) continue;
        float clip[4];
        viewProj.Project(o->transform()->position(), clip);
        if (clip[3] <= 0.05f) continue;
        float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * width, sy = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * height;
        float d = (sx - x) * (sx - x) + (sy - y) * (sy - y);
        if (d < best) {
            best = d;
            pick = o.get();
        }
    }
    if (pick) m_selected = pick;
}

void DebugOverlay::DrawPanels(World& world) {
    if (!visible) return;
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 480), ImGuiCond_FirstUseEver);
    ImGui::Begin("Debug (F1)");
    ImGui::Text("scene %s  time %.1f  frame %llu  objects %zu", world.sceneName.c_str(), world.time(),
                static_cast<unsigned long long>(world.frameCount()), world.LiveObjectCount());
    // The AI brain's task list and task in progress, through the registry.
    if (const TypeInfo* brainType = TypeRegistry::Get().Find("AiBrain")) {
        for (auto& o : world.Objects())
            if (Component* brain = o->GetComponent(*brainType)) {
                ImGui::Separator();
                ImGui::Text("AI brain on %s", o->name.c_str());
                for (const FieldInfo* f : brainType->AllFields()) {
                    if (f->role != FieldRole::State && f->name.find("ask") == std::string::npos) continue;
                    std::string v = f->codec->Write(f->access(brain)).dump();
                    if (v.size() > 300) v = v.substr(0, 300) + "...";
                    ImGui::TextWrapped("%s: %s", f->name.c_str(), v.c_str());
                }
            }
    }
    ImGui::Separator();
    GameObject* sel = m_selected.get();
    if (!sel) {
        ImGui::TextUnformatted("Click an object to inspect it.");
    } else {
        Vector3 p = sel->transform()->position();
        ImGui::Text("%s  (%.2f, %.2f, %.2f)%s", sel->Path().c_str(), p.x, p.y, p.z, sel->activeInHierarchy() ? "" : "  inactive");
        for (auto& c : sel->Components()) {
            if (!c->type()) continue;
            if (ImGui::TreeNode(c.get(), "%s", c->type()->name.c_str())) {
                for (const FieldInfo* f : c->type()->AllFields()) {
                    std::string v = f->codec->Write(f->access(c.get())).dump();
                    if (v.size() > 200) v = v.substr(0, 200) + "...";
                    ImGui::TextWrapped("%s%s = %s", f->role == FieldRole::State ? "* " : "", f->name.c_str(), v.c_str());
                }
                ImGui::TreePop();
            }
        }
    }
    ImGui::End();
}
