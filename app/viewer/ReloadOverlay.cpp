/*
 * Runs level reloads between frames and reports their outcome in small ImGui windows. BeforeFrame
 * triggers the reload and, on success, sets the time until which Draw shows the confirmation;
 * errors are read afresh from LiveReload each frame and take precedence over it. A null reload
 * turns both off.
 */
#include "app/viewer/ReloadOverlay.h"

#include <imgui.h>

#include "app/LiveReload.h"

void ReloadOverlay::BeforeFrame(LiveReload* reload, bool asked, bool watch) {
    if (!reload) return;
    // A request always counts as a try and skips the change check, so one frame never reloads
    // twice.
    bool tried = asked ? (reload->Reload(), true) : watch && reload->ReloadIfChanged();
    if (tried && reload->errors().empty()) m_confirmUntil = ImGui::GetTime() + 1.5;
}

void ReloadOverlay::Draw(const LiveReload* reload) {
    if (!reload) return;
    const float windowWidth = ImGui::GetIO().DisplaySize.x, windowHeight = ImGui::GetIO().DisplaySize.y;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (!reload->errors().empty()) {
        ImGui::SetNextWindowPos(ImVec2(12, 12), ImGuiCond_Always);
        // Caps the auto-sized window: 976 by 480 in a 1000 by 800 display.
        ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(windowWidth - 24, windowHeight * 0.6f));
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.35f, 0.05f, 0.05f, 1));
        ImGui::Begin("##reload-errors", nullptr, flags);
        ImGui::TextUnformatted("Not reloaded: the running level stays. Fix the file and save (or press F5).");
        ImGui::Separator();
        ImGui::PushTextWrapPos(windowWidth - 48);
        for (const std::string& e : reload->errors()) ImGui::TextUnformatted(e.c_str());
        ImGui::PopTextWrapPos();
        ImGui::End();
        ImGui::PopStyleColor();
    } else if (ImGui::GetTime() < m_confirmUntil) {
        // The pivot (0.5, 0) keeps the window centred whatever its width.
        ImGui::SetNextWindowPos(ImVec2(windowWidth / 2, 12), ImGuiCond_Always, ImVec2(0.5f, 0));
        ImGui::SetNextWindowBgAlpha(0.8f);
        ImGui::Begin("##reloaded", nullptr, flags);
        ImGui::TextUnformatted("Level reloaded from disk");
        ImGui::End();
    }
}
