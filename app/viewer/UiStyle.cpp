/*
 * Paints the game's own cards, buttons, stars and veils as filled shapes and text on an ImGui draw
 * list. Nothing is kept between calls: shapes land in the order they are added, so each function
 * works from back to front. Most colours pass through Faded, which lets one `alpha` fade a whole
 * piece together; Star has no such parameter and uses its two colours as given.
 */
#include "app/viewer/UiStyle.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace ui_style {

namespace {

unsigned Faded(unsigned colour, float alpha) {
    unsigned a = (colour >> IM_COL32_A_SHIFT) & 0xFF;
    a = static_cast<unsigned>(std::clamp(static_cast<float>(a) * alpha, 0.0f, 255.0f));
    return (colour & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

}  // namespace

// A short side of 1080 gives 1.5. The limits take hold below 432 pixels (0.6) and above 1440
// (2.0).
float Unit(float width, float height) { return std::clamp(std::min(width, height) / 720.0f, 0.6f, 2.0f); }

void Window(ImDrawList* dl, const ScreenBox& b, float unit, unsigned header, float headerHeight, float alpha) {
    float r = 22 * unit;
    dl->AddRectFilled(ImVec2(b.x + 4 * unit, b.y + 8 * unit), ImVec2(b.right() + 4 * unit, b.bottom() + 8 * unit),
                      Faded(IM_COL32(0, 0, 0, 90), alpha), r);
    dl->AddRectFilled(ImVec2(b.x, b.y), ImVec2(b.right(), b.bottom()), Faded(IM_COL32(250, 243, 226, 255), alpha), r);
    if (headerHeight > 0)
        dl->AddRectFilled(ImVec2(b.x, b.y), ImVec2(b.right(), b.y + headerHeight), Faded(header, alpha), r, ImDrawFlags_RoundCornersTop);
    // Drawn last, so that the outline also covers the edge of the header band.
    dl->AddRect(ImVec2(b.x, b.y), ImVec2(b.right(), b.bottom()), Faded(IM_COL32(120, 86, 50, 255), alpha), r, 0, 3 * unit);
}

void BigButton(ImDrawList* dl, ImFont* font, const ScreenBox& b, const std::string& label, ButtonKind kind, float alpha) {
    unsigned face = IM_COL32(84, 190, 84, 255), lip = IM_COL32(44, 124, 50, 255);
    if (kind == ButtonKind::Second) face = IM_COL32(236, 176, 64, 255), lip = IM_COL32(168, 112, 34, 255);
    if (kind == ButtonKind::Danger) face = IM_COL32(206, 92, 74, 255), lip = IM_COL32(140, 52, 44, 255);
    float r = std::min(b.h * 0.35f, 24.0f);
    // A button 60 pixels high gets a lip of 5.4; under about 33 pixels the floor of 3 keeps it
    // visible.
    float lipH = std::max(3.0f, b.h * 0.09f);
    dl->AddRectFilled(ImVec2(b.x, b.y + lipH), ImVec2(b.right(), b.bottom()), Faded(lip, alpha), r);
    dl->AddRectFilled(ImVec2(b.x, b.y), ImVec2(b.right(), b.bottom() - lipH), Faded(face, alpha), r);
    // A light band along the top: the face reads as rounded.
    dl->AddRectFilled(ImVec2(b.x + r * 0.5f, b.y + lipH * 0.6f), ImVec2(b.right() - r * 0.5f, b.y + lipH * 1.6f),
                      Faded(IM_COL32(255, 255, 255, 60), alpha), lipH);
    // Centred on the face, not on the whole box, so the label does not sit low over the lip.
    CentredText(dl, font, std::max(12.0f, (b.h - lipH) * 0.46f), b.x + b.w / 2, b.y + (b.h - lipH) / 2, IM_COL32(255, 255, 255, 255), label,
                alpha);
}

void CentredText(ImDrawList* dl, ImFont* font, float px, float cx, float cy, unsigned colour, const std::string& text, float alpha) {
    // No width limit and no wrapping: a long text runs past its box on both sides.
    ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, 0, text.c_str());
    ImVec2 p(cx - ts.x / 2, cy - ts.y / 2);
    float off = std::max(1.0f, px * 0.05f);
    dl->AddText(font, px, ImVec2(p.x + off, p.y + off), Faded(IM_COL32(0, 0, 0, 110), alpha), text.c_str());
    dl->AddText(font, px, p, Faded(colour, alpha), text.c_str());
}

void Star(ImDrawList* dl, float cx, float cy, float radius, unsigned fill, unsigned edge) {
    ImVec2 pts[10];
    const float pi = 3.14159265f;
    for (int i = 0; i < 10; ++i) {
        // Screen y grows downwards, so -pi/2 puts the first point straight up; the rest follow
        // every 36 degrees, outer at even indices and inner at odd ones.
        float a = -pi / 2 + static_cast<float>(i) * pi / 5;
        float r = i % 2 ? radius * 0.45f : radius;
        pts[i] = ImVec2(cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    // A star is not convex: its middle pentagon and five points, each filled on its own.
    ImVec2 inner[5] = {pts[1], pts[3], pts[5], pts[7], pts[9]};
    dl->AddConvexPolyFilled(inner, 5, fill);
    // Each point joins its tip to the inner corners beside it: i = 0 takes 9, 0, 1 and i = 1 takes
    // 1, 2, 3.
    for (int i = 0; i < 5; ++i) dl->AddTriangleFilled(pts[(2 * i + 9) % 10], pts[2 * i], pts[2 * i + 1], fill);
    dl->AddPolyline(pts, 10, edge, ImDrawFlags_Closed, std::max(1.5f, radius * 0.1f));
}

void Veil(ImDrawList* dl, float width, float height, float alpha) {
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(width, height), Faded(IM_COL32(10, 14, 26, 255), alpha));
}

}  // namespace ui_style
