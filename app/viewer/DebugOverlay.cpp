/*
 * Draws debug geometry over the world and runs an inspector panel that shows an object's fields
 * and edits them while the game runs. A click goes through Select, which projects objects to the
 * screen and keeps either the picked object or a ground point; DrawPanels reads that state on
 * later frames. The panel dumps each typed component of the selection to JSON and hands every
 * field to DrawField, which applies an edit to the live component. The outcome stays in a shared
 * message, and a successful edit also puts a line for the level module on the clipboard.
 */
#include "app/viewer/DebugOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include <cstdio>
#include <fstream>

#include "app/editing/FieldEdit.h"
#include "app/viewer/Renderer.h"
#include "engine/data/GameData.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/core/Format.h"
#include "engine/data/StateDump.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/CharacterController.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/World.h"
#include "engine/ui/Shape.h"
#include "game/ai/AiBrain.h"

namespace {

// How strongly a click means an object: a character, then anything drawn, then a bare marker.
int PickRank(const GameObject& go) {
    if (go.GetComponent<CharacterController>() || go.GetComponent<NavMeshAgent>()) return 0;
    if (go.GetComponent<Shape>()) return 1;
    return 2;
}

// The screen radius an object covers: its shape's size, or a small ring round a marker.
float PickRadius(const GameObject& go, float pixelsPerUnit) {
    // Half the longest scaled side, in world units, then pixels. Characters count as at least 1
    // unit, and nothing falls below 14 pixels, so far or shapeless objects can still be clicked: a
    // side of 2 at 5 pixels per unit gives 5, raised to 14.
    float r = 0;
    if (const Shape* s = go.GetComponent<Shape>()) {
        Vector3 size = s->size;
        Vector3 scale = go.transform()->lossyScale();
        r = 0.5f * std::max({std::fabs(size.x * scale.x), std::fabs(size.y * scale.y), std::fabs(size.z * scale.z)});
    }
    if (go.GetComponent<CharacterController>() || go.GetComponent<NavMeshAgent>()) r = std::max(r, 1.0f);
    return std::max(r * pixelsPerUnit, 14.0f);
}

// A field's value as a person reads it: numbers with up to 7 digits, lists in brackets.
std::string Readable(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_float()) return FormatNumber(v.get<double>());
    if (v.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Readable(v[i]);
        return s + "]";
    }
    if (v.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto& [k, x] : v.items()) {
            s += (first ? "" : ", ") + k + ": " + Readable(x);
            first = false;
        }
        return s + "}";
    }
    // Integers, truth values and null end up here; strings have already returned without quotes,
    // nested ones included.
    return v.dump();
}

std::string ShortValue(const Json& v) {
    std::string s = Readable(v);
    // 117 characters plus the three dots keep the result at 120.
    if (s.size() > 120) s = s.substr(0, 117) + "...";
    return s;
}

}  // namespace

void DebugOverlay::DrawWorld(World& world, Renderer& r) {
    if (!visible) return;
    m_geometry.Clear();
    Overlay::Collect(world, m_geometry);
    r.Overlay(m_geometry);
}

bool DebugOverlay::Select(World& world, float x, float y, float width, float height, const Mat4& viewProj) {
    GameObject* pick = nullptr;
    // One worse than the worst rank, so the first hit is taken before bestDistance holds anything
    // meaningful.
    int bestRank = 3;
    float bestDistance = 0;
    for (auto& o : world.Objects()) {
        if (!o->activeInHierarchy()) continue;
        float clip[4];
        viewProj.Project(o->transform()->position(), clip);
        // At or behind the camera the division by w would mirror the point or blow it up.
        if (clip[3] <= 0.05f) continue;
        // Clip space runs from -1 to 1 with y upwards, the window from 0 with y downwards. A y of
        // 0.5 after the division, in a window 720 high, lands at (1 - 0.75) * 720 = 180.
        float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * width, sy = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * height;
        float ppu = height * 0.5f * viewProj.at(1, 1) / clip[3];
        float d = std::hypot(sx - x, sy - y);
        // The click is tested against the part itself, with its own radius; only the rank below
        // comes from the character it belongs to.
        if (d > PickRadius(*o, ppu)) continue;
        // Parts of a character count as the character.
        GameObject* target = o.get();
        // The walk goes on to the root, so with nested characters the outermost one is picked.
        for (Transform* up = o->transform()->parent(); up; up = up->parent())
            if (PickRank(*up->gameObject()) == 0) target = up->gameObject();
        int rank = PickRank(*target);
        // Rank comes before distance: a character hit 12 pixels off beats a crate hit 2 pixels
        // off. Distance decides only between equal ranks.
        if (rank < bestRank || (rank == bestRank && d < bestDistance)) {
            pick = target;
            bestRank = rank;
            bestDistance = d;
        }
    }
    if (pick) {
        m_selected = pick;
        return true;
    }
    // Nothing there: the ground point under the click, shown and copied for a level module.
    Vector3 p;
    // A click that finds no ground leaves the previous point in place. The selected object is kept
    // in either case.
    if (FieldEdit::GroundPoint(viewProj.m, x, y, width, height, p)) {
        m_ground = p;
        m_haveGround = true;
        // Rounded to tenths, with height written as 0 whatever the hit's y: x 12.34 and z -5.08
        // give [12.3, 0, -5.1].
        const std::string point = "[" + FormatNumber(std::round(p.x * 10) / 10) + ", 0, " + FormatNumber(std::round(p.z * 10) / 10) + "]";
        ImGui::SetClipboardText(point.c_str());
        std::fprintf(stderr, "inspector: ground point %s (copied)\n", point.c_str());
    }
    return false;
}

std::string DebugOverlay::SourceOf(World& world, const std::string& id) {
    // The scene name is stored before loading, so a file that cannot be parsed is tried once per
    // scene and not again at each edit. Clearing first keeps the last scene's ids from answering
    // for this one.
    if (m_sourcesScene != world.sceneName) {
        m_sourcesScene = world.sceneName;
        m_sources.clear();
        if (auto* data = world.GetService<GameData>()) {
            std::ifstream in(data->root() / "scenes" / (world.sceneName + ".json"), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            Json doc;
            std::string error;
            if (ParseLevelJson(text.str(), doc, error)) m_sources = FieldEdit::Sources(doc);
        }
    }
    return FieldEdit::SourceOf(m_sources, id);
}

// One field's row: numbers, truth values and enumerations of the level's fields as controls that
// change the running component; everything else as text.
void DebugOverlay::DrawField(World& world, GameObject& go, Component& comp, const std::string& name, const Json& value) {
    const FieldInfo* fi = comp.type() ? comp.type()->FindField(name) : nullptr;
    // Only fields with the Config role get a control; other roles, and names the type does not
    // know, stay text.
    const FieldEdit::Kind kind = fi && fi->role == FieldRole::Config ? FieldEdit::KindOf(*fi) : FieldEdit::Kind::None;
    // Stays null unless a control reports a change this frame; the check after the switch relies
    // on that.
    Json edited;
    // Every control below has the same label, so the field name is what keeps their ImGui ids
    // apart.
    ImGui::PushID(name.c_str());
    ImGui::SetNextItemWidth(-1);
    switch (kind) {
        case FieldEdit::Kind::Bool: {
            bool v = value.is_boolean() && value.get<bool>();
            if (ImGui::Checkbox("##v", &v)) edited = v;
            break;
        }
        case FieldEdit::Kind::Int: {
            int v = value.is_number() ? value.get<int>() : 0;
            // A typed number counts only on Enter, so half-typed values never reach the running
            // component.
            if (ImGui::InputInt("##v", &v, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) edited = v;
            break;
        }
        case FieldEdit::Kind::Float: {
            float v = value.is_number() ? value.get<float>() : 0;
            if (ImGui::InputFloat("##v", &v, 0, 0, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue)) edited = static_cast<double>(v);
            break;
        }
        case FieldEdit::Kind::Enum: {
            const std::string now = value.is_string() ? value.get<std::string>() : value.dump();
            if (ImGui::BeginCombo("##v", now.c_str())) {
                for (const std::string& option : FieldEdit::EnumNames(*fi))
                    if (ImGui::Selectable(option.c_str(), option == now)) edited = option;
                ImGui::EndCombo();
            }
            break;
        }
        case FieldEdit::Kind::None:
            ImGui::TextWrapped("%s", ShortValue(value).c_str());
            break;
    }
    ImGui::PopID();
    if (edited.is_null()) return;
    // An empty string means success. The message then holds the paste line, otherwise the error,
    // and m_lastFailed tells DrawPanels which; a failed edit leaves the clipboard alone.
    std::string error = FieldEdit::Apply(comp, name, edited);
    m_lastFailed = !error.empty();
    m_lastLine = error.empty() ? FieldEdit::PasteLine(go, comp, name, edited, SourceOf(world, go.id)) : error;
    if (!error.empty()) return;
    ImGui::SetClipboardText(m_lastLine.c_str());
    std::fprintf(stderr, "inspector: %s\n", m_lastLine.c_str());
}

void DebugOverlay::DrawPanels(World& world) {
    if (!visible) return;
    ImGuiIO& io = ImGui::GetIO();
    float w = std::min(380.0f, io.DisplaySize.x * 0.5f);
    // Position and size apply only on first use, so a panel the user has moved or resized stays
    // that way.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - w - 8, 110), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(w, std::min(460.0f, io.DisplaySize.y - 130)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Inspector (F1)", nullptr, ImGuiWindowFlags_NoCollapse);
    ImGui::Text("%s  t %.1f s  frame %llu  %zu objects", world.sceneName.c_str(), world.time(),
                static_cast<unsigned long long>(world.frameCount()), world.LiveObjectCount());
    if (auto* nav = world.GetSystem<NavigationWorld>()) {
        if (nav->hasNavMesh()) ImGui::Text("navigation mesh: %d polygons%s", nav->polygonCount(), nav->builtFromCache() ? " (cached)" : "");
        else ImGui::Text("no navigation mesh%s%s", nav->lastError().empty() ? "" : ": ", nav->lastError().c_str());
    }
    // The AI's plan: its task list in order, the one in progress marked.
    if (AiBrain* brain = AiBrain::Instance.get()) {
        Json fields = StateDump::Component(*brain)["fields"];
        if (ImGui::CollapsingHeader("AI tasks", ImGuiTreeNodeFlags_DefaultOpen)) {
            std::string now = brain->HasTaskInProgress() && fields.contains("inProgressTask")
                                  ? ShortValue(fields["inProgressTask"].value("behaviourFunctions", Json("?")))
                                  : "nothing";
            ImGui::Text("in progress: %s", now.c_str());
            // Numbers the list from 1 and, if still 0 afterwards, shows that it was empty.
            int n = 0;
            if (fields.contains("tasks") && fields["tasks"].is_array())
                for (auto& t : fields["tasks"]) {
                    std::string name = ShortValue(t.value("behaviourFunctions", Json("?")));
                    ImGui::BulletText("%d. %s%s", ++n, name.c_str(), t.value("done", false) ? "  (done)" : "");
                }
            if (n == 0) ImGui::TextDisabled("no tasks waiting");
        }
    }
    ImGui::Separator();
    if (m_haveGround) {
        ImGui::Text("ground point: [%s, 0, %s] (copied)", FormatNumber(std::round(m_ground.x * 10) / 10).c_str(),
                    FormatNumber(std::round(m_ground.z * 10) / 10).c_str());
    }
    // Drawn before the fields, so the result of an edit appears here on the next frame.
    if (!m_lastLine.empty()) {
        if (m_lastFailed) ImGui::TextColored(ImVec4(1, 0.45f, 0.4f, 1), "not changed: %s", m_lastLine.c_str());
        else ImGui::TextWrapped("changed; to keep it, in the level module (copied): %s", m_lastLine.c_str());
    }
    GameObject* sel = m_selected.get();
    if (!sel) {
        ImGui::TextWrapped("Click an object to inspect it (right click while the panel is open); a click on the ground "
                           "shows its point.");
    } else {
        Vector3 p = sel->transform()->position();
        ImGui::TextWrapped("%s", sel->Path().c_str());
        ImGui::Text("at (%.2f, %.2f, %.2f)%s", p.x, p.y, p.z, sel->activeInHierarchy() ? "" : "  inactive");
        for (auto& c : sel->Components()) {
            if (!c->type()) continue;
            // Dumped afresh each frame, so rows follow the running values. The loop below walks
            // this copy, which an edit applied midway does not alter.
            Json dumped = StateDump::Component(*c);
            bool enabled = dumped.value("enabled", true);
            // Keeps two components of the same type on one object apart.
            ImGui::PushID(c.get());
            // ImGui takes the id only from what follows ###, so the header stays open or closed
            // when the disabled mark comes and goes.
            std::string header = c->type()->name + (enabled ? "" : " (disabled)") + "###" + c->type()->name;
            // The table begins only under an open header, and EndTable may be called only when
            // BeginTable returned true.
            if (ImGui::CollapsingHeader(header.c_str(), ImGuiTreeNodeFlags_DefaultOpen) &&
                ImGui::BeginTable("fields", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
                for (auto& [name, value] : dumped["fields"].items()) {
                    ImGui::TableNextRow();
                    ImGui::TableSetColumnIndex(0);
                    ImGui::TextUnformatted(name.c_str());
                    ImGui::TableSetColumnIndex(1);
                    DrawField(world, *sel, *c, name, value);
                }
                ImGui::EndTable();
            }
            ImGui::PopID();
        }
    }
    ImGui::End();
}
