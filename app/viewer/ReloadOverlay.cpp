/*
 * Reloads the level ahead of a frame and shows how it went in a small ImGui window. BeforeFrame
 * runs the reload and, on success, sets a deadline that Draw compares with the same ImGui clock.
 * Errors are read from the LiveReload at each Draw. A null reload makes both do nothing.
 */
#include "app/viewer/ReloadOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/editing/LiveReload.h"
#include "app/viewer/ScreenLayout.h"

namespace {

// The top of the free space below what the HUD draws along the top of the window.
float BelowTheHud(const ScreenLayout* layout, float windowHeight) {
    // Items starting in the top 30% of the window push this down: one at y 10 and 40 high gives 10
    // + 40 + 8 = 58.
    float top = 12;
    if (!layout) return top;
    for (const LayoutItem& item : layout->items())
        if ((item.kind == "hud") && item.y < windowHeight * 0.3f)
            top = std::max(top, item.y + item.height + 8);
    return top;
}

// Reads the current ImGui window's position and size, so it must be called between Begin and End.
void AddToLayout(ScreenLayout* layout, std::string text) {
    if (!layout) return;
    ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    layout->Add({"reload", std::move(text), pos.x, pos.y, size.x, size.y});
}

}  // namespace

void ReloadOverlay::BeforeFrame(LiveReload* reload, bool asked, bool watch) {
    if (!reload) return;
    // A key press always counts as a try; otherwise the files are checked only when watching.
    bool tried = asked ? (reload->Reload(), true) : watch && reload->ReloadIfChanged();
    if (tried && reload->errors().empty()) m_confirmUntil = ImGui::GetTime() + 1.5;
}

void ReloadOverlay::Draw(const LiveReload* reload, ScreenLayout* layout) {
    if (!reload) return;
    const float windowWidth = ImGui::GetIO().DisplaySize.x, windowHeight = ImGui::GetIO().DisplaySize.y;
    const float top = BelowTheHud(layout, windowHeight);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // Errors win over a confirmation whose time is still running.
    if (!reload->errors().empty()) {
        ImGui::SetNextWindowPos(ImVec2(12, top), ImGuiCond_Always);
        // The height is capped at 60% of the space left: 720 with top 12 leaves 696, so 417.6. The
        // floor of 80 keeps the cap at 48 or more.
        ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(windowWidth - 24, std::max(80.0f, windowHeight - top - 12) * 0.6f));
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.35f, 0.05f, 0.05f, 1));
        ImGui::Begin("##reload-errors", nullptr, flags);
        ImGui::TextUnformatted("Not reloaded: the running level stays. Fix the file and save (or press F5).");
        ImGui::Separator();
        ImGui::PushTextWrapPos(windowWidth - 48);
        std::string shown = "Not reloaded";
        for (const std::string& e : reload->errors()) {
            ImGui::TextUnformatted(e.c_str());
            shown += "\n" + e;
        }
        ImGui::PopTextWrapPos();
        AddToLayout(layout, shown);
        ImGui::End();
        ImGui::PopStyleColor();
    } else if (ImGui::GetTime() < m_confirmUntil) {
        ImGui::SetNextWindowPos(ImVec2(windowWidth / 2, top), ImGuiCond_Always, ImVec2(0.5f, 0));
        ImGui::SetNextWindowBgAlpha(0.8f);
        ImGui::Begin("##reloaded", nullptr, flags);
        ImGui::TextUnformatted("Level reloaded from disk");
        AddToLayout(layout, "Level reloaded from disk");
        ImGui::End();
    }
}
