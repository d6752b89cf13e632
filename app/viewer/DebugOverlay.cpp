#include "app/viewer/DebugOverlay.h"

#include <imgui.h>

#include "app/viewer/Renderer.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"

void DebugOverlay::DrawWorld(World& world, Renderer& r) {
    if (!visible) return;
    m_geometry.Clear();
    Overlay::Collect(world, m_geometry);
    r.Overlay(m_geometry);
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
    if (auto* nav = world.GetSystem<NavigationWorld>()) {
        if (nav->hasNavMesh()) ImGui::Text("navigation mesh: %d polygons%s", nav->polygonCount(), nav->builtFromCache() ? " (cached)" : "");
        else ImGui::Text("no navigation mesh%s%s", nav->lastError().empty() ? "" : ": ", nav->lastError().c_str());
    }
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
