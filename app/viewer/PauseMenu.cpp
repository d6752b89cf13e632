#include "app/viewer/PauseMenu.h"

#include <imgui.h>

#include <algorithm>

#include "app/viewer/ScreenLayout.h"
#include "engine/scene/World.h"
#include "engine/ui/Toggle.h"
#include "game/match/SettingsManager.h"

namespace {

const char* const kChoiceNames[] = {"Resume", "Restart", "Quit"};

}  // namespace

GameObject* PauseMenu::SettingsPanel(World& world) { return PauseState::SettingsPanel(world); }

bool PauseMenu::IsOpen(World& world) const { return m_state.IsPaused(world); }

void PauseMenu::Open(World& world) { m_state.Open(world); }

void PauseMenu::Close(World& world) {
    m_state.Close(world);
    m_drawn = false;
}

void PauseMenu::Draw(ImDrawList* dl, ImFont* font, float width, float height, const ScreenBox* panel, ScreenLayout* layout) {
    float unit = std::clamp(std::min(width, height) / 720.0f, 0.8f, 1.6f);
    float bw = 150 * unit, bh = 48 * unit, gap = 12 * unit;
    float rowW = 3 * bw + 2 * gap;
    if (rowW > width - 2 * gap) {
        bw = (width - 4 * gap) / 3;
        rowW = 3 * bw + 2 * gap;
    }
    float y = height / 2 - bh / 2;
    if (panel) {
        y = panel->bottom() + gap;
        // No room below the panel: the row goes above it, or over its lower edge.
        if (y + bh > height - gap) y = panel->y - gap - bh;
        if (y < gap) y = height - gap - bh;
    }
    float x = width / 2 - rowW / 2;
    std::string text;
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = {x + static_cast<float>(i) * (bw + gap), y, bw, bh};
        const ScreenBox& b = m_buttons[i];
        ImU32 face = i == 0 ? IM_COL32(70, 170, 90, 255) : (i == 2 ? IM_COL32(170, 70, 60, 255) : IM_COL32(58, 74, 106, 255));
        dl->AddRectFilled(ImVec2(b.x + 2, b.y + 3), ImVec2(b.right() + 2, b.bottom() + 3), IM_COL32(0, 0, 0, 90), bh * 0.3f);
        dl->AddRectFilled(ImVec2(b.x, b.y), ImVec2(b.right(), b.bottom()), face, bh * 0.3f);
        float fs = bh * 0.45f;
        ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, kChoiceNames[i]);
        dl->AddText(font, fs, ImVec2(b.x + (bw - ts.x) / 2, b.y + (bh - ts.y) / 2), IM_COL32(255, 255, 255, 255), kChoiceNames[i]);
        text += (i ? "\n" : "") + std::string(kChoiceNames[i]);
    }
    m_drawn = true;
    if (layout) layout->Add({"menu", text, x, y, rowW, bh});
}

PauseMenu::Choice PauseMenu::Hit(float x, float y) const {
    if (!m_drawn) return Choice::None;
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i].Contains(x, y)) return static_cast<Choice>(i + 1);
    return Choice::None;
}
