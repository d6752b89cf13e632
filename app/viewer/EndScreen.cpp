/*
 * Lays out the window shown when a match is over and paints it, in two steps that belong together.
 * Arrange works out the window from the screen size, keeps its boxes in the members and rewrites
 * the panel's items; Draw reads both, so it has to follow an Arrange made for the same size. Both
 * sort the items with EndButtonOf, which tells a button's parts from the title. The words Draw
 * paints are also gathered into one text for the ScreenLayout.
 */
#include "app/viewer/EndScreen.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/viewer/ScreenLayout.h"
#include "app/viewer/UiStyle.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetVisitor.h"

namespace {

// The button an item belongs to: its own object's, or its parent's (a button's label).
const Button* EndButtonOf(const Widget* w) {
    // Looks one level up and no further: a text nested deeper under a button yields null here and
    // is then taken for a title.
    if (auto* b = w->gameObject()->GetComponent<Button>()) return b;
    Transform* up = w->transform()->parent();
    return up ? up->gameObject()->GetComponent<Button>() : nullptr;
}

// Draw pairs these by index with its values array and loops to 3, and Arrange reserves three rows
// of 42 units: a new figure needs all of these changed.
const char* const kFigureNames[] = {"Time", "Stages built", "Buildings lost"};

}  // namespace

void EndScreen::Arrange(HudLayout::Block& panel, float width, float height) {
    float u = ui_style::Unit(width, height);
    // One entry per button in order of first appearance, though its picture and its label are
    // separate items. The position in this list decides which button becomes the large one.
    std::vector<const Button*> buttons;
    for (auto& item : panel.items)
        if (const Button* b = EndButtonOf(item.widget); b && std::find(buttons.begin(), buttons.end(), b) == buttons.end()) buttons.push_back(b);
    // Keeps 12 units free at each side of a narrow screen.
    float w = std::min(width - 24 * u, 600 * u);
    float header = 112 * u, figures = 3 * 42 * u + 28 * u, main = 96 * u, second = 64 * u, gap = 18 * u;
    // In units, one button gives 112 + 154 + 96 + 2 * 18 = 398; a second adds 18 + 64, making 480.
    float h = header + figures + main + (buttons.size() > 1 ? gap + second : 0) + 2 * gap;
    m_window = {width / 2 - w / 2, height / 2 - h / 2, w, h};
    m_header = {m_window.x, m_window.y, w, header};
    m_figures = {m_window.x + 36 * u, m_window.y + header + 14 * u, w - 72 * u, figures - 28 * u};
    float y = m_figures.bottom() + 14 * u + gap;
    ScreenBox mainBox{m_window.x + 30 * u, y, w - 60 * u, main};
    ScreenBox secondBox{width / 2 - w * 0.3f, mainBox.bottom() + gap, w * 0.6f, second};
    std::vector<HudLayout::Item> kept;
    for (auto& item : panel.items) {
        const Button* b = EndButtonOf(item.widget);
        if (!b) {
            // A text without a button gets the header's box; an item that is neither text nor part
            // of a button is not kept.
            VisitWidget(*item.widget, [&](const Text&) {
                item.box = m_header;  // the title
                kept.push_back(item);
            });
            continue;
        }
        size_t index = static_cast<size_t>(std::find(buttons.begin(), buttons.end(), b) - buttons.begin());
        // The window has room for two buttons. Items of a third are left out of the panel, so it
        // can't be pressed unseen.
        if (index > 1) continue;
        item.box = index == 0 ? mainBox : secondBox;
        kept.push_back(item);
    }
    panel.items = kept;
    panel.bounds = m_window;
}

void EndScreen::Draw(ImDrawList* dl, ImFont* font, const HudLayout::Block& panel, bool victory, const EndScreenTally& figures, float width,
                     float height, double clock, ScreenLayout* layout) const {
    using namespace ui_style;
    float u = Unit(width, height);
    float t = static_cast<float>(clock);
    if (victory) {
        // Light turning slowly behind the window, and confetti falling over the whole screen.
        ImVec2 c(width / 2, m_header.y + m_header.h / 2);
        float reach = std::max(width, height);
        for (int i = 0; i < 12; ++i) {
            // Twelve rays stand 30 degrees apart, and the clock turns them all by a quarter radian
            // a second.
            float a = t * 0.25f + static_cast<float>(i) * 3.14159265f / 6;
            ImVec2 p1(c.x + std::cos(a - 0.09f) * reach, c.y + std::sin(a - 0.09f) * reach);
            ImVec2 p2(c.x + std::cos(a + 0.09f) * reach, c.y + std::sin(a + 0.09f) * reach);
            dl->AddTriangleFilled(c, p1, p2, IM_COL32(255, 230, 140, 40));
        }
        const ImU32 colours[] = {IM_COL32(255, 90, 80, 255), IM_COL32(80, 170, 255, 255), IM_COL32(255, 210, 60, 255),
                                 IM_COL32(90, 210, 110, 255), IM_COL32(220, 120, 255, 255)};
        for (int i = 0; i < 90; ++i) {
            // The piece's number is scrambled into its column, phase and speed, so each piece
            // keeps its own path from frame to frame without stored state. The unsigned product
            // may wrap.
            unsigned hsh = static_cast<unsigned>(i) * 2654435761u;
            float fx = static_cast<float>(hsh % 1000) / 1000.0f, phase = static_cast<float>((hsh >> 10) % 1000) / 1000.0f;
            float speed = 0.12f + static_cast<float>((hsh >> 20) % 100) / 600.0f;
            // Runs from -0.05 to 1.05 of the height, so a piece jumps back to the top while out of
            // sight. At speeds of 0.12 to 0.285 a fall takes about 9 to 4 seconds.
            float fy = std::fmod(phase + t * speed, 1.1f) - 0.05f;
            float x = fx * width + std::sin(t * 2 + static_cast<float>(i)) * 14 * u, y = fy * height;
            float spin = t * 4 + static_cast<float>(i), s = 7 * u;
            float cs = std::cos(spin) * s, sn = std::sin(spin) * s * 0.5f;
            dl->AddQuadFilled(ImVec2(x - cs, y - sn), ImVec2(x + sn, y - cs * 0.5f), ImVec2(x + cs, y + sn), ImVec2(x - sn, y + cs * 0.5f),
                              colours[i % 5]);
        }
    }
    Window(dl, m_window, u, victory ? IM_COL32(60, 132, 214, 255) : IM_COL32(150, 74, 62, 255), m_header.h);
    std::string text;
    for (auto& item : panel.items) {
        if (EndButtonOf(item.widget)) continue;
        VisitWidget(*item.widget, [&](const Text& title) {
            Color c = title.color;
            ImU32 colour = IM_COL32(static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255), 255);
            CentredText(dl, font, 70 * u, m_header.x + m_header.w / 2, m_header.y + m_header.h / 2, colour, title.text);
            text = title.text;
        });
    }
    char time[32];
    // Cut to whole seconds: 125.9 becomes 125 and reads "2:05". Minutes run on past 59.
    int secs = static_cast<int>(figures.seconds());
    std::snprintf(time, sizeof time, "%d:%02d", secs / 60, secs % 60);
    std::string values[] = {time, std::to_string(figures.stagesBuilt()), std::to_string(figures.buildingsLost())};
    float row = m_figures.h / 3, fs = 30 * u;
    for (int i = 0; i < 3; ++i) {
        float y = m_figures.y + row * static_cast<float>(i);
        if (i % 2 == 0) dl->AddRectFilled(ImVec2(m_figures.x - 10 * u, y), ImVec2(m_figures.right() + 10 * u, y + row), IM_COL32(120, 86, 50, 28), 10 * u);
        ImVec2 ns = font->CalcTextSizeA(fs, FLT_MAX, 0, kFigureNames[i]);
        ImVec2 vs = font->CalcTextSizeA(fs, FLT_MAX, 0, values[i].c_str());
        dl->AddText(font, fs, ImVec2(m_figures.x, y + (row - ns.y) / 2), IM_COL32(110, 80, 50, 255), kFigureNames[i]);
        dl->AddText(font, fs, ImVec2(m_figures.right() - vs.x, y + (row - vs.y) / 2), IM_COL32(60, 40, 24, 255), values[i].c_str());
        text += "\n" + std::string(kFigureNames[i]) + " " + values[i];
    }
    // The buttons: each drawn once, with its label.
    const Button* drawn[2] = {nullptr, nullptr};
    int n = 0;
    for (auto& item : panel.items) {
        const Button* b = EndButtonOf(item.widget);
        // Skips the further items of the button just drawn. Arrange kept the items in order, so
        // the first button met here is the one given the large box.
        if (!b || (n > 0 && drawn[n - 1] == b) || n >= 2) continue;
        std::string label;
        for (auto& other : panel.items)
            if (EndButtonOf(other.widget) == b) VisitWidget(*other.widget, [&](const Text& t) { label = t.text; });
        BigButton(dl, font, item.box, label, n == 0 ? ButtonKind::Main : ButtonKind::Second);
        text += "\n" + label;
        drawn[n++] = b;
    }
    if (layout) layout->Add({"panel", text, m_window.x, m_window.y, m_window.w, m_window.h});
}
