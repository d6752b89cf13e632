#include "app/viewer/FlagPicture.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Image.h"

namespace {

ImU32 Shade(const Color& c, float k, float alpha) {
    // The clamp matters because k may exceed 1: 0.95 * 1.15 is about 1.09 and would overflow the
    // byte.
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r * k), b(c.g * k), b(c.b * k), b(alpha));
}

}  // namespace

bool DrawFlagPicture(ImDrawList* dl, const Image& image, ImVec2 a, ImVec2 b, float fade) {
    if (!image.picture || image.picture->name.rfind("Flag", 0) != 0) return false;
    Color c = image.picture->color;
    c = {c.r * image.color.r, c.g * image.color.g, c.b * image.color.b, c.a * image.color.a * fade};
    float w = b.x - a.x, h = b.y - a.y;
    // A caption too small to read would only smudge the pole's foot: small flags go without.
    bool labelled = !image.picture->label.empty() && h >= 56;
    // The label takes the lowest part of the box; the pole stands at the left.
    float clothTop = a.y + h * 0.06f, clothBottom = a.y + h * (labelled ? 0.66f : 0.86f);
    float poleX = a.x + w * 0.08f, poleW = std::max(2.0f, w * 0.045f);
    const int opaque = static_cast<int>(255 * std::clamp(fade, 0.0f, 1.0f));
    dl->AddRectFilled(ImVec2(poleX - poleW / 2, a.y), ImVec2(poleX + poleW / 2, clothBottom + h * 0.12f), IM_COL32(70, 60, 50, opaque), poleW / 2);
    dl->AddCircleFilled(ImVec2(poleX, a.y + poleW * 0.3f), poleW * 0.9f, IM_COL32(230, 190, 70, opaque));

    // The cloth in vertical strips, each lifted by the wave and shaded by its slope.
    const int strips = 14;
    float left = poleX + poleW / 2, right = b.x - w * 0.04f;
    float amp = h * 0.05f;
    // The window's own clock: the wave is looks only.
    float t = static_cast<float>(ImGui::GetTime());
    auto lift = [&](float u) { return amp * u * std::sin(u * 6.0f - t * 5.0f); };
    for (int i = 0; i < strips; ++i) {
        float u0 = static_cast<float>(i) / strips, u1 = static_cast<float>(i + 1) / strips;
        float x0 = left + (right - left) * u0, x1 = left + (right - left) * u1;
        float d0 = lift(u0), d1 = lift(u1);
        float slope = (d1 - d0) / std::max(1.0f, x1 - x0);
        float k = std::clamp(1.0f - slope * 2.5f, 0.7f, 1.15f);
        float alpha = c.a;
        ImVec2 quad[4] = {ImVec2(x0, clothTop + d0), ImVec2(x1, clothTop + d1), ImVec2(x1, clothBottom + d1), ImVec2(x0, clothBottom + d0)};
        dl->AddConvexPolyFilled(quad, 4, Shade(c, k, alpha));
        // A pale cross: a band across the middle and one upright a third of the way out.
        float band = (clothBottom - clothTop) * 0.16f, mid = (clothTop + clothBottom) / 2;
        ImVec2 across[4] = {ImVec2(x0, mid - band / 2 + d0), ImVec2(x1, mid - band / 2 + d1), ImVec2(x1, mid + band / 2 + d1), ImVec2(x0, mid + band / 2 + d0)};
        dl->AddConvexPolyFilled(across, 4, Shade({0.97f, 0.95f, 0.9f, 1}, k, alpha));
        if (u0 >= 0.28f && u1 <= 0.43f + 1e-4f) {
            ImVec2 upright[4] = {ImVec2(x0, clothTop + d0), ImVec2(x1, clothTop + d1), ImVec2(x1, clothBottom + d1), ImVec2(x0, clothBottom + d0)};
            dl->AddConvexPolyFilled(upright, 4, Shade({0.97f, 0.95f, 0.9f, 1}, k, alpha));
        }
        // The border along the top and bottom edges.
        dl->AddLine(ImVec2(x0, clothTop + d0), ImVec2(x1, clothTop + d1), Shade(c, 0.55f, alpha), 1.5f);
        dl->AddLine(ImVec2(x0, clothBottom + d0), ImVec2(x1, clothBottom + d1), Shade(c, 0.55f, alpha), 1.5f);
    }
    if (labelled) {
        ImFont* font = ImGui::GetFont();
        const char* label = image.picture->label.c_str();
        float fs = std::max(10.0f, h * 0.24f);
        ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, label);
        ImVec2 p(a.x + (w - ts.x) / 2, b.y - ts.y);
        dl->AddText(font, fs, ImVec2(p.x + 1, p.y + 1), IM_COL32(0, 0, 0, opaque * 150 / 255), label);
        dl->AddText(font, fs, p, IM_COL32(245, 245, 245, opaque), label);
    }
    return true;
}
