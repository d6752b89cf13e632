/*
 * Lays out, draws and hit-tests the pause window, while m_state handles opening, closing and the
 * paused test. Arrange fixes the unit, window and button boxes and moves the panel's items into
 * rows; Draw paints from those values, so it has to come after Arrange with the same panel. Hit
 * tests the same button boxes, and answers only once Draw has run.
 */
#include "app/viewer/PauseMenu.h"

#include <imgui.h>

#include <algorithm>

#include "app/viewer/ScreenLayout.h"
#include "app/viewer/UiStyle.h"
#include "engine/ui/Text.h"
#include "engine/scene/World.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/WidgetVisitor.h"
#include "game/match/SettingsManager.h"

namespace {

// The order is shared with m_buttons and the button kinds in Draw, and Hit turns index i into the
// Choice of value i + 1. Reorder them together.
const char* const kChoiceNames[] = {"Resume", "Restart", "Quit"};

}  // namespace

GameObject* PauseMenu::SettingsPanel(World& world) { return PauseState::SettingsPanel(world); }

bool PauseMenu::IsOpen(World& world) const { return m_state.IsPaused(world); }

void PauseMenu::Open(World& world) { m_state.Open(world); }

void PauseMenu::Close(World& world) {
    m_state.Close(world);
    // Without this Hit would go on matching the boxes of a window that is gone.
    m_drawn = false;
}

namespace {

// A toggle's row label: a text on an object under the toggle's.
const Toggle* PauseToggleOf(const Widget* w) {
    const Toggle* own = nullptr;
    VisitWidget(*w, [&](const Toggle& t) { own = &t; });
    if (own) return own;
    Transform* up = w->transform()->parent();
    // Looks one level up only; a widget with no toggle there gives null, and Arrange drops it.
    return up ? up->gameObject()->GetComponent<Toggle>() : nullptr;
}

}  // namespace

void PauseMenu::Arrange(HudLayout::Block* panel, float width, float height) {
    float u = ui_style::Unit(width, height);
    std::vector<const Toggle*> toggles;
    // Gathered before anything is placed, because a toggle's index here is its row and a label may
    // come before its toggle. Without a panel there are no rows, just the buttons.
    if (panel)
        for (auto& item : panel->items)
            VisitWidget(*item.widget, [&](const Toggle& t) { toggles.push_back(&t); });
    float row = 70 * u, gap = 18 * u;
    m_header = 90 * u;
    float w = std::min(width - 24 * u, 540 * u);
    // Adds up the same steps as the placing below, with 1.4 gaps left at the bottom. At u = 1 with
    // two toggles: 90 + 18 + 140 + 18 + 92 + 18 + 64 + 25.2 = 465.2.
    float h = m_header + gap + static_cast<float>(toggles.size()) * row + gap + 92 * u + gap + 64 * u + 1.4f * gap;
    // Very flat windows: everything a little smaller rather than off the edge.
    if (h > height - 16 * u) {
        // In a window 400 high, 465.2 shrinks to 384, s being about 0.83. The width w keeps its
        // size.
        float s = (height - 16 * u) / h;
        u *= s, row *= s, gap *= s, m_header *= s, h *= s;
    }
    // Stored after the shrinking, so that the text and switches Draw sizes by it match the boxes.
    m_unit = u;
    m_window = {width / 2 - w / 2, height / 2 - h / 2, w, h};
    float inner = w - 60 * u, x = m_window.x + 30 * u;
    float y = m_window.y + m_header + gap;
    if (panel) {
        std::vector<HudLayout::Item> kept;
        for (auto& item : panel->items) {
            const Toggle* t = PauseToggleOf(item.widget);
            if (!t) continue;
            float ry = y + static_cast<float>(std::find(toggles.begin(), toggles.end(), t) - toggles.begin()) * row;
            // The switch sits at the right end, 9 units from the top and bottom of its 70-unit
            // row. The label beside it stops 18 units short of it.
            if (item.widget == t) item.box = {x + inner - 104 * u, ry + (row - 52 * u) / 2, 104 * u, 52 * u};
            else item.box = {x + 8 * u, ry, inner - 130 * u, row};
            kept.push_back(item);
        }
        panel->items = kept;
        panel->bounds = m_window;
    }
    y += static_cast<float>(toggles.size()) * row + gap;
    m_buttons[0] = {x, y, inner, 92 * u};
    y += 92 * u + gap;
    float half = (inner - gap) / 2;
    m_buttons[1] = {x, y, half, 64 * u};
    m_buttons[2] = {x + half + gap, y, half, 64 * u};
}

void PauseMenu::Draw(ImDrawList* dl, ImFont* font, const HudLayout::Block* panel, float width, float height, ScreenLayout* layout) {
    using namespace ui_style;
    (void)width, (void)height;
    float u = m_unit;
    Window(dl, m_window, u, IM_COL32(66, 96, 150, 255), m_header);
    CentredText(dl, font, 54 * u, m_window.x + m_window.w / 2, m_window.y + m_header / 2, IM_COL32(255, 255, 255, 255), "Paused");
    std::string text = "Paused";
    if (panel)
        for (auto& item : panel->items) {
            const ScreenBox& r = item.box;
            VisitWidget(*item.widget, Overloaded{
                [&](const Toggle& tg) {
                    bool on = tg.isOn();
                    dl->AddRectFilled(ImVec2(r.x, r.y + 3 * u), ImVec2(r.right(), r.bottom() + 3 * u), IM_COL32(0, 0, 0, 50), r.h * 0.5f);
                    dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.right(), r.bottom()),
                                      on ? IM_COL32(84, 190, 84, 255) : IM_COL32(176, 166, 150, 255), r.h * 0.5f);
                    // The knob's centre is half the height from the end and its radius 0.4 of the
                    // height, which leaves a rim of a tenth.
                    float kx = on ? r.right() - r.h * 0.5f : r.x + r.h * 0.5f;
                    dl->AddCircleFilled(ImVec2(kx, r.y + r.h * 0.5f), r.h * 0.4f, IM_COL32(255, 255, 255, 255));
                },
                [&](const Text& t) {
                    float fs = 32 * u;
                    // Measured for its height alone, to centre the label in its row; FLT_MAX keeps
                    // it on one line.
                    ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, t.text.c_str());
                    dl->AddText(font, fs, ImVec2(r.x, r.y + (r.h - ts.y) / 2), IM_COL32(80, 56, 34, 255), t.text.c_str());
                    text += "\n" + t.text;
                }});
        }
    const ButtonKind kinds[] = {ButtonKind::Main, ButtonKind::Second, ButtonKind::Danger};
    for (int i = 0; i < 3; ++i) {
        BigButton(dl, font, m_buttons[i], kChoiceNames[i], kinds[i]);
        text += "\n" + std::string(kChoiceNames[i]);
    }
    m_drawn = true;
    if (layout) layout->Add({"menu", text, m_window.x, m_window.y, m_window.w, m_window.h});
}

PauseMenu::Choice PauseMenu::Hit(float x, float y) const {
    if (!m_drawn) return Choice::None;
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i].Contains(x, y)) return static_cast<Choice>(i + 1);
    return Choice::None;
}
