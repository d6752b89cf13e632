/*
 * Paints the game's interface over the world and finds the button under a press. Draw has
 * HudLayout place the widgets in blocks, lets the pause menu or the end screen rearrange the open
 * panel, and then paints from back to front: world bars, hit numbers, cards, blocks, the dimming,
 * the panel, the backdrop, fades and the joystick. Pick works on the same stored blocks, so a
 * press is judged by the boxes last laid out. The anonymous helpers do the painting of single
 * shapes, and the optional ScreenLayout is told what was put where.
 */
#include "app/viewer/Hud.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/viewer/FlagPicture.h"
#include "app/viewer/PauseMenu.h"
#include "app/viewer/ScreenLayout.h"
#include "engine/input/Joystick.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/match/ScoreManager.h"

namespace {

// Channels are clamped first, so a brightened colour stays in range, and then rounded: 0.5 becomes
// 128. The scale touches alpha alone.
ImU32 ToU32(const Color& c, float alphaScale = 1) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
}

// Shortens the many drawing calls below.
ImVec2 Pt(float x, float y) { return ImVec2(x, y); }

// A filled rectangle with rounded corners. Corners of a pixel or so are drawn square: the
// drawing list's arc table has no entry for them (a radius near 1 divides by zero).
void RoundedBox(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 colour, float rounding) {
    // Written as negations so that a NaN size is turned away along with an empty or inverted box.
    if (!(b.x > a.x) || !(b.y > a.y)) return;
    // Holds the radius a pixel under half the shorter side: a box 10 high asked for 8 gets 4, and
    // one 5 high gets 1.5 and so falls to square corners.
    rounding = std::min(rounding, std::min(b.x - a.x, b.y - a.y) * 0.5f - 1);
    dl->AddRectFilled(a, b, colour, rounding >= 2 ? rounding : 0);
}

// The image's own colour acts as a tint, multiplied channel by channel with that of its picture if
// it has one.
Color ImageColour(const Image& img) {
    Color c = img.color;
    if (img.picture) {
        const Color& pc = img.picture->color;
        c = {c.r * pc.r, c.g * pc.g, c.b * pc.b, c.a * pc.a};
    }
    return c;
}

// Here alpha fades just the shadow: the caller must have put it into the text's colour already, as
// the callers do through ToU32.
void ShadowedText(ImDrawList* dl, ImFont* font, float fs, ImVec2 p, ImU32 colour, const std::string& s, float alpha = 1) {
    dl->AddText(font, fs, Pt(p.x + 1.5f, p.y + 1.5f), IM_COL32(0, 0, 0, static_cast<int>(140 * alpha)), s.c_str());
    dl->AddText(font, fs, p, colour, s.c_str());
}

// Compares without regard to case. The sizes must be checked first, since std::equal is given no
// end for the second string and would read past a shorter one.
bool SameWords(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// The title card behind the loading screen: a sky darkening into the evening at the top, low
// hills in the greens of the fields, and the backdrop's own colour as a veil over them.
void DrawTitleBackdrop(ImDrawList* dl, float width, float height, const Color& veil, float alpha) {
    // Scales each layer's alpha, so the whole picture fades as one.
    auto a = [&](int v) { return static_cast<int>(static_cast<float>(v) * alpha); };
    dl->AddRectFilledMultiColor(Pt(0, 0), Pt(width, height), IM_COL32(46, 70, 128, a(255)), IM_COL32(46, 70, 128, a(255)),
                                IM_COL32(244, 178, 110, a(255)), IM_COL32(244, 178, 110, a(255)));
    const ImU32 hills[] = {IM_COL32(92, 138, 80, a(255)), IM_COL32(70, 118, 64, a(255)), IM_COL32(52, 96, 52, a(255))};
    for (int layer = 0; layer < 3; ++layer) {
        // The layers start at 0.72, 0.81 and 0.90 of the height and are painted from far to near,
        // each covering the foot of the one before.
        float base = height * (0.72f + 0.09f * static_cast<float>(layer));
        for (int i = -1; i < 5; ++i) {
            // The remainder is negative for i = -1 in the first layer, which makes that hill 0.17
            // of the width instead of 0.22 to 0.32.
            float r = width * (0.22f + 0.05f * static_cast<float>((i + layer) % 3));
            float cx = width * (0.25f * static_cast<float>(i) + 0.12f * static_cast<float>(layer));
            // The centre lies below the base line, so just the cap of the circle shows as a hill;
            // the rectangle after the loop fills the ground under the caps.
            dl->AddCircleFilled(Pt(cx, base + r * 0.55f), r, hills[layer], 48);
        }
        dl->AddRectFilled(Pt(0, base + height * 0.05f), Pt(width, height), hills[layer]);
    }
    // A few low-poly pines on the nearest hill.
    for (int i = 0; i < 7; ++i) {
        float x = width * (0.06f + 0.145f * static_cast<float>(i)), y = height * (0.86f + 0.02f * static_cast<float>(i % 2));
        float h = height * (0.09f + 0.02f * static_cast<float>(i % 3));
        dl->AddTriangleFilled(Pt(x, y - h), Pt(x - h * 0.32f, y), Pt(x + h * 0.32f, y), IM_COL32(34, 78, 44, a(255)));
    }
    // The veil lends its hue alone: its own alpha is replaced by 0.35.
    dl->AddRectFilled(Pt(0, 0), Pt(width, height), ToU32({veil.r, veil.g, veil.b, 0.35f}, alpha));
}

// A resource's icon drawn as the thing itself (a log, a rock, a coin, an ingot, a gem) in its
// colour, in place of a square with the word in it. False for anything else.
bool DrawResourceIcon(ImDrawList* dl, const std::string& kind, const ScreenBox& r, const Color& colour, float alpha) {
    // Measures are fractions of the shorter side around the centre, so the icon keeps its shape in
    // a box that isn't square. The kind must match exactly, case included; on false nothing has
    // been painted and the caller draws its own substitute.
    float s = std::min(r.w, r.h), cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    auto shade = [&](float k) { return ToU32({colour.r * k, colour.g * k, colour.b * k, 1}, alpha); };
    ImU32 edge = IM_COL32(30, 22, 16, static_cast<int>(200 * alpha));
    if (kind == "Wood") {
        // A log lying across, its cut end showing rings.
        RoundedBox(dl, Pt(cx - s * 0.42f, cy - s * 0.2f), Pt(cx + s * 0.3f, cy + s * 0.2f), shade(0.85f), s * 0.1f);
        dl->AddCircleFilled(Pt(cx + s * 0.28f, cy), s * 0.21f, shade(1.25f), 20);
        dl->AddCircle(Pt(cx + s * 0.28f, cy), s * 0.13f, shade(0.7f), 20, std::max(1.0f, s * 0.04f));
        dl->AddCircle(Pt(cx + s * 0.28f, cy), s * 0.21f, edge, 20, std::max(1.0f, s * 0.04f));
        return true;
    }
    if (kind == "Stone") {
        ImVec2 p[6] = {Pt(cx - s * 0.4f, cy + s * 0.25f), Pt(cx - s * 0.32f, cy - s * 0.12f), Pt(cx - s * 0.05f, cy - s * 0.32f),
                       Pt(cx + s * 0.3f, cy - s * 0.2f), Pt(cx + s * 0.42f, cy + s * 0.18f), Pt(cx + s * 0.1f, cy + s * 0.3f)};
        dl->AddConvexPolyFilled(p, 6, shade(1.0f));
        // One lighter facet, from two of the outline's corners to the centre, gives the rock its
        // lit side.
        dl->AddTriangleFilled(p[1], p[2], Pt(cx, cy), shade(1.3f));
        dl->AddPolyline(p, 6, edge, ImDrawFlags_Closed, std::max(1.0f, s * 0.04f));
        return true;
    }
    if (kind == "Gold") {
        dl->AddCircleFilled(Pt(cx, cy), s * 0.38f, shade(0.8f), 24);
        dl->AddCircleFilled(Pt(cx - s * 0.03f, cy - s * 0.03f), s * 0.3f, shade(1.15f), 24);
        dl->AddCircle(Pt(cx, cy), s * 0.38f, edge, 24, std::max(1.0f, s * 0.04f));
        return true;
    }
    if (kind == "Iron") {
        ImVec2 p[4] = {Pt(cx - s * 0.42f, cy + s * 0.2f), Pt(cx - s * 0.26f, cy - s * 0.16f), Pt(cx + s * 0.26f, cy - s * 0.16f),
                       Pt(cx + s * 0.42f, cy + s * 0.2f)};
        dl->AddConvexPolyFilled(p, 4, shade(1.1f));
        dl->AddPolyline(p, 4, edge, ImDrawFlags_Closed, std::max(1.0f, s * 0.04f));
        return true;
    }
    if (kind == "Gem") {
        ImVec2 p[5] = {Pt(cx, cy + s * 0.4f), Pt(cx - s * 0.38f, cy - s * 0.08f), Pt(cx - s * 0.2f, cy - s * 0.3f),
                       Pt(cx + s * 0.2f, cy - s * 0.3f), Pt(cx + s * 0.38f, cy - s * 0.08f)};
        dl->AddConvexPolyFilled(p, 5, shade(1.0f));
        // The lighter triangle under the flat top edge reads as the gem's cut face.
        dl->AddTriangleFilled(p[2], p[3], Pt(cx, cy - s * 0.05f), shade(1.4f));
        dl->AddPolyline(p, 5, edge, ImDrawFlags_Closed, std::max(1.0f, s * 0.04f));
        return true;
    }
    return false;
}

// Hands the layout the very font that paints, so the boxes fit the words. The function holds the
// bare pointer and must not outlive the font.
HudLayout::Measure MeasureWith(ImFont* font) {
    return [font](const std::string& s, float px, float& w, float& h) {
        ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, 0, s.c_str());
        w = ts.x;
        h = ts.y;
    };
}

// The names under which Draw reports blocks to the ScreenLayout. A hint would fall under "hud"
// here, but Draw reports hints itself as "banner".
const char* BlockKind(HudLayout::Kind k) {
    switch (k) {
        case HudLayout::Kind::Panel: return "panel";
        case HudLayout::Kind::Backdrop: return "backdrop";
        default: return "hud";
    }
}

}  // namespace

// Gives a widget's box in window pixels: directly for one placed on the screen, through the camera
// for one placed in the world, where the box is centred on the projected point. On false the
// outputs are left as they were.
bool WidgetRect(const Widget& w, float width, float height, const Mat4& viewProj, float& x, float& y, float& rw, float& rh) {
    if (w.placement == WidgetPlacement::Screen) {
        Widget::Rect r = w.ScreenRect(width, height);
        x = r.x; y = r.y; rw = r.width; rh = r.height;
        return true;
    }
    float clip[4];
    viewProj.Project(w.WorldPosition(), clip);
    // Behind the camera or almost at it, the division below would mirror the point or blow it up.
    if (clip[3] <= 0.05f) return false;
    float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * width;
    // Clip space points up and the window's y down, hence the flip: 1 becomes the top row, 0.
    float sy = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * height;
    // World sizes shrink with distance: a unit at distance d covers height / (2 d tan(fov/2)).
    float pixelsPerUnit = height * 0.5f * viewProj.at(1, 1) / clip[3];
    // With a height of 1000, a projection scale of 1.5 and a depth of 10, a unit covers 75 pixels,
    // so a widget 2 units wide is drawn 150 wide.
    rw = w.size[0] * pixelsPerUnit;
    rh = w.size[1] * pixelsPerUnit;
    x = sx - rw / 2;
    y = sy - rh / 2;
    return true;
}

// Collects the bars worth drawing this frame: visible sliders and radially filled images placed in
// the world. The result holds plain widget pointers and is meant for use within the frame.
std::vector<Hud::WorldBar> Hud::WorldBars(World& world, float width, float height, const Mat4& viewProj) const {
    std::vector<WorldBar> out;
    GameObject* player = world.FindWithTag("Player");
    for (Widget* w : world.FindObjectsOfType<Widget>()) {
        if (!w->visible() || w->placement != WidgetPlacement::World) continue;
        auto* slider = dynamic_cast<Slider*>(w);
        auto* img = dynamic_cast<Image*>(w);
        bool radial = img && img->fillMethod == FillMethod::Radial;
        if (!slider && !radial) continue;
        float x, y, rw, rh;
        if (!WidgetRect(*w, width, height, viewProj, x, y, rw, rh)) continue;
        // Drops bars that lie wholly outside the window.
        if (x + rw < 0 || y + rh < 0 || x > width || y > height) continue;
        // Right in front of the camera a bar would cover the window (and its corners would
        // round at sizes the drawing list cannot take).
        if (!std::isfinite(x + y + rw + rh) || rw > width * 0.5f || rh > height * 0.5f) continue;
        // Health bars stay thin and readable whatever the distance; an empty one (a bare
        // site, a fallen fighter) tells nothing.
        if (slider && slider->normalizedValue() <= 0) continue;
        // After the size check above, so a bar too close is dropped and not squeezed. The top edge
        // and the width stay as projected.
        if (slider) rh = std::clamp(rh, 4.0f, 9.0f);
        bool near = false;
        if (player) {
            Vector3 d = w->WorldPosition() - player->transform()->position();
            // Measured on the ground plane with height left out, and squared to spare the root.
            // The flag decides in Draw whether cards make way for the bar or the bar for them.
            near = d.x * d.x + d.z * d.z < 1.5f * 1.5f;
        }
        out.push_back({w, {x, y, rw, rh}, near});
    }
    return out;
}

void Hud::DrawWorldBars(const std::vector<WorldBar>& bars, const std::vector<ScreenBox>& over, ImDrawList* dl, ScreenLayout* layout) {
    for (const WorldBar& bar : bars) {
        const ScreenBox& b = bar.box;
        // A bar yields to anything in its way, except beside the player: for those, Draw has
        // already told the cards to keep off.
        if (!bar.nearPlayer && std::any_of(over.begin(), over.end(), [&](const ScreenBox& o) { return o.Overlaps(b); })) continue;
        float x = b.x, y = b.y, rw = b.w, rh = b.h;
        if (auto* slider = dynamic_cast<Slider*>(bar.widget)) {
            float r = rh * 0.4f;
            RoundedBox(dl, Pt(x - 1, y - 1), Pt(x + rw + 1, y + rh + 1), IM_COL32(20, 20, 24, 200), r + 1);
            float f = slider->normalizedValue();
            // Green while healthy, through yellow to red when nearly gone.
            ImU32 fill = f > 0.5f ? IM_COL32(96, 214, 90, 255) : (f > 0.25f ? IM_COL32(236, 196, 60, 255) : IM_COL32(226, 74, 60, 255));
            if (f > 0) RoundedBox(dl, Pt(x + 1, y + 1), Pt(x + 1 + (rw - 2) * f, y + rh - 1), fill, r);
        } else {
            // The cast holds because WorldBars lets through nothing but sliders and radial images.
            auto* img = static_cast<Image*>(bar.widget);
            float f = img->fillAmount();
            if (f <= 0) continue;
            ImVec2 c(x + rw / 2, y + rh / 2);
            float radius = std::min(rw, rh) / 2;
            dl->PathLineTo(c);
            const float pi = 3.14159265f;
            // Starts at twelve o'clock and runs clockwise, since y points down: a quarter full
            // ends at three o'clock.
            dl->PathArcTo(c, radius, -pi / 2, -pi / 2 + 2 * pi * f, 32);
            dl->PathFillConvex(ToU32(ImageColour(*img), 0.8f));
        }
        // Reached by drawn bars alone, so a hidden one is not reported.
        if (layout) layout->Add({"bar", "", x, y, rw, rh});
    }
}

// Paints one card from top to bottom, with y as the running pen position: the centred lines first,
// then the rows. Box, font size and alpha were settled by CardLayout; nothing is moved here.
void Hud::DrawCard(const CardLayout::Card& c, ImDrawList* dl, ImFont* font) {
    float a = c.alpha;
    float pad = CardLayout::Padding(c.fontPx), rowPx = CardLayout::RowFont(c.fontPx);
    const ScreenBox& b = c.box;
    RoundedBox(dl, Pt(b.x, b.y), Pt(b.right(), b.bottom()), ToU32(c.back, a), pad);
    float y = b.y + pad;
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const auto& l = c.lines[i];
        ImVec2 ts = font->CalcTextSizeA(c.fontPx, FLT_MAX, 0, l.text.c_str());
        // Tag and first line are centred as a pair: in a box 200 wide, with text 100 wide and a
        // font of 20, the tag takes 22, so the pair starts at 39 and the words at 61.
        float tag = (i == 0 && c.hasTag) ? c.fontPx * 1.1f : 0;
        float x = b.x + (b.w - ts.x - tag) / 2;
        ScreenBox icon{x - c.fontPx * 0.1f, y + ts.y / 2 - c.fontPx * 0.5f, c.fontPx, c.fontPx};
        // A kind without an icon of its own gets a plain dot in the tag's colour.
        if (tag > 0 && !DrawResourceIcon(dl, c.tagKind, icon, c.tag, a))
            dl->AddCircleFilled(Pt(x + c.fontPx * 0.4f, y + ts.y / 2), c.fontPx * 0.38f, ToU32(c.tag, a));
        ShadowedText(dl, font, c.fontPx, Pt(x + tag, y), ToU32(l.color, a), l.text, a);
        y += ts.y;
    }
    // A card without lines has no first line to carry the tag, so the dot goes to the middle.
    if (c.lines.empty() && c.hasTag) dl->AddCircleFilled(Pt(b.x + b.w / 2, b.y + b.h / 2), c.fontPx * 0.4f, ToU32(c.tag, a));
    // Rows: icon, name, then the count at the right edge.
    for (auto& r : c.rows) {
        ImVec2 ns = font->CalcTextSizeA(rowPx, FLT_MAX, 0, r.name.c_str());
        ImVec2 cs = font->CalcTextSizeA(rowPx, FLT_MAX, 0, r.count.c_str());
        // The taller of the two texts sets the row's height, and the icon is centred on it.
        float h = std::max(ns.y, cs.y);
        float icon = rowPx * 0.7f;
        RoundedBox(dl, Pt(b.x + pad, y + (h - icon) / 2), Pt(b.x + pad + icon, y + (h + icon) / 2), ToU32(r.icon, a), icon * 0.25f);
        ShadowedText(dl, font, rowPx, Pt(b.x + pad + rowPx * 1.2f, y), ToU32(r.nameColor, a), r.name, a);
        ShadowedText(dl, font, rowPx, Pt(b.right() - pad - cs.x, y), ToU32(r.countColor, a), r.count, a);
        y += h + 2;
    }
}

// Paints a block's items in order, choosing the drawing by the widget's type. Background images
// are taken out first and merged into one box behind all the others. Alpha fades the block, though
// some parts, such as toggles, keep full strength.
void Hud::DrawBlock(const HudLayout::Block& blk, ImDrawList* dl, ImFont* font, float width, float height, float alpha) {
    if (blk.empty) return;
    bool boxed = false;
    Color boxColour;
    for (auto& item : blk.items)
        if (item.background) {
            boxed = true;
            // Relies on the layout marking nothing but images as background. With several, the
            // last one's colour is used.
            boxColour = ImageColour(*static_cast<Image*>(item.widget));
        }
    if (boxed) {
        // The box follows the block's bounds and not the image's own rectangle, so it encloses the
        // items wherever the layout put them.
        const ScreenBox& b = blk.bounds;
        RoundedBox(dl, Pt(b.x, b.y), Pt(b.right(), b.bottom()), ToU32(boxColour, alpha), HudLayout::kBoxPadding * 1.5f);
    }
    for (auto& item : blk.items) {
        if (item.background) continue;
        Widget* w = item.widget;
        const ScreenBox& r = item.box;
        ImVec2 a(r.x, r.y), b(r.right(), r.bottom());
        if (auto* img = dynamic_cast<Image*>(w)) {
            if (DrawFlagPicture(dl, *img, a, b, alpha)) continue;
            float f = img->fillAmount();
            // A horizontal fill cuts the right edge; a vertical one lowers the top so that it
            // grows from the bottom: a quarter of a box 40 high starts 30 down.
            if (img->fillMethod == FillMethod::Horizontal) b.x = r.x + r.w * f;
            else if (img->fillMethod == FillMethod::Vertical) a.y = r.y + r.h * (1 - f);
            // Tested against the item's full box, not the part left by the fill. A backdrop image
            // smaller than the window is painted as a plain box.
            if (blk.kind == HudLayout::Kind::Backdrop && item.box.w >= width && item.box.h >= height)
                DrawTitleBackdrop(dl, width, height, ImageColour(*img), alpha);  // edge to edge
            else if (img->picture && blk.kind != HudLayout::Kind::Backdrop && DrawResourceIcon(dl, img->picture->label, r, ImageColour(*img), alpha))
                continue;
            else if (f > 0)
                RoundedBox(dl, a, b, ToU32(ImageColour(*img), alpha), std::min(r.w, r.h) * 0.12f);
            if (img->picture && !img->picture->label.empty()) {
                const std::string& label = img->picture->label;
                // Looks for a text in the same block with the same words as the picture's label,
                // ignoring case.
                bool saysTitle = false;
                for (auto& other : blk.items)
                    if (auto* t = dynamic_cast<Text*>(other.widget); t && SameWords(t->text, label)) saysTitle = true;
                if (blk.kind == HudLayout::Kind::Backdrop && saysTitle) {
                    // The title once is enough.
                } else if (blk.kind == HudLayout::Kind::Backdrop) {
                    // A loading picture's tip: between the title and the bar, on its own line.
                    float fs = std::max(16.0f, std::min(width, height) * 0.035f);
                    // Wrapped at nine tenths of the width, and measured with the same limit it is
                    // drawn with, so that a tip of several lines is still centred.
                    ImVec2 ts = font->CalcTextSizeA(fs, width * 0.9f, width * 0.9f, label.c_str());
                    ImVec2 p(width / 2 - ts.x / 2, height * 0.62f - ts.y / 2);
                    dl->AddText(font, fs, Pt(p.x + 1.5f, p.y + 1.5f), IM_COL32(0, 0, 0, 140), label.c_str(), nullptr, width * 0.9f);
                    dl->AddText(font, fs, p, IM_COL32(235, 235, 235, 255), label.c_str(), nullptr, width * 0.9f);
                } else {
                    // A caption inside the foot of the picture, scaled with it but no smaller than
                    // 10 pixels. It isn't wrapped, so a long one sticks out at both sides.
                    float fs = std::max(10.0f, r.h * 0.3f);
                    ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, label.c_str());
                    dl->AddText(font, fs, Pt(r.x + (r.w - ts.x) / 2, r.bottom() - ts.y - 1), IM_COL32(40, 40, 40, static_cast<int>(255 * alpha)),
                                label.c_str());
                }
            }
        } else if (auto* t = dynamic_cast<Text*>(w)) {
            // Font sizes are in canvas units: one of kCanvasHeight would fill the window's height.
            // The layout's scale applies on top, and 9 pixels is the floor for legibility.
            float fs = std::max(t->fontSize * height / Widget::kCanvasHeight * item.scale, 9.0f);
            ShadowedText(dl, font, fs, a, ToU32(item.onFill ? Color::white() : t->color, alpha), t->text, alpha);
        } else if (auto* s = dynamic_cast<Slider*>(w)) {
            float rr = r.h * 0.4f;
            RoundedBox(dl, a, b, IM_COL32(30, 30, 30, static_cast<int>(180 * alpha)), rr);
            float f = s->normalizedValue();
            // Inset by 2 pixels so the dark trough stays visible as a rim.
            if (f > 0) RoundedBox(dl, Pt(r.x + 2, r.y + 2), Pt(r.x + 2 + (r.w - 4) * f, r.bottom() - 2), IM_COL32(90, 220, 90, 255), rr);
        } else if (auto* tg = dynamic_cast<Toggle*>(w)) {
            RoundedBox(dl, a, b, tg->isOn() ? IM_COL32(70, 190, 90, 255) : IM_COL32(120, 120, 120, 255), r.h * 0.5f);
            // The knob's centre sits half the height from either end, which fits it into the
            // rounded cap.
            float kx = tg->isOn() ? r.right() - r.h * 0.5f : r.x + r.h * 0.5f;
            dl->AddCircleFilled(Pt(kx, r.y + r.h * 0.5f), r.h * 0.42f, IM_COL32(250, 250, 250, 255));
        } else if (auto* btn = dynamic_cast<Button*>(w)) {
            // A button draws its own face only when no image on its object does.
            if (!btn->gameObject()->GetComponent<Image>())
                RoundedBox(dl, a, b, btn->interactable ? IM_COL32(250, 180, 40, 255) : IM_COL32(150, 150, 150, 255), r.h * 0.25f);
        }
    }
}

// Picks one hint to show, the one that appeared last. A hint is known by the widget of its first
// item, so a block that isn't empty must have an item. If A came at frame 100 and B at 250, B is
// shown, and A again once B has gone.
const HudLayout::Block* Hud::ChooseHint(const std::vector<HudLayout::Block>& blocks) {
    std::vector<HintSeen> seen;
    const HudLayout::Block* best = nullptr;
    int bestSince = -1;
    for (auto& b : blocks) {
        if (b.kind != HudLayout::Kind::Hint || b.empty) continue;
        Widget* w = b.items.front().widget;
        auto it = std::find_if(m_hintsSeen.begin(), m_hintsSeen.end(), [w](const HintSeen& h) { return h.widget == w; });
        // A hint already known keeps its first frame; a new one gets the current count.
        int since = it == m_hintsSeen.end() ? m_sinceScene : it->since;
        seen.push_back({w, since});
        // With equal age the later block wins. Starting from -1 lets a hint of frame 0 qualify.
        if (since >= bestSince) best = &b, bestSince = since;
    }
    // Replaced and not extended: a hint that goes away is forgotten and counts as new when it
    // returns.
    m_hintsSeen = seen;
    return best;
}

// Paints a hint as a pill with a drop shadow and a round sign at the left, then leaves the words
// to DrawBlock. The colour of the last text in the block decides between alert and plain.
void Hud::DrawBanner(const HudLayout::Block& blk, ImDrawList* dl, ImFont* font, float width, float height) {
    const ScreenBox& b = blk.bounds;
    Color tc = Color::white();
    for (auto& item : blk.items)
        if (auto* t = dynamic_cast<Text*>(item.widget)) tc = t->color;
    // Warm words (an alert) get a red banner; the rest a deep blue one.
    bool alert = tc.r > 0.9f && tc.g < 0.5f;
    float r = b.h * 0.5f;
    RoundedBox(dl, Pt(b.x + 2, b.y + 4), Pt(b.right() + 2, b.bottom() + 4), IM_COL32(0, 0, 0, 70), r);
    RoundedBox(dl, Pt(b.x, b.y), Pt(b.right(), b.bottom()), alert ? IM_COL32(150, 40, 34, 235) : IM_COL32(28, 44, 82, 235), r);
    float icon = b.h * 0.36f;
    ImVec2 c(b.x + r, b.y + b.h / 2);
    dl->AddCircleFilled(c, icon, alert ? IM_COL32(255, 214, 90, 255) : IM_COL32(255, 200, 70, 255), 24);
    const char* glyph = alert ? "!" : "i";
    float fs = icon * 1.5f;
    ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, glyph);
    dl->AddText(font, fs, Pt(c.x - ts.x / 2, c.y - ts.y / 2), IM_COL32(60, 36, 16, 255), glyph);
    DrawBlock(blk, dl, font, width, height, 1);
}

// Paints one frame. Layout comes first, rearrangement second and painting last, because the boxes
// settled here are the ones Pick uses for later presses. Pause may be null, meaning that no pause
// menu is open, and so may layout, in which case nothing is reported.
void Hud::Draw(World& world, ImDrawList* dl, ImFont* font, float width, float height, const Mat4& viewProj, PauseMenu* pause,
               ScreenLayout* layout) {
    auto measure = MeasureWith(font);
    m_hud.Build(world, width, height, measure);
    m_width = width;
    m_height = height;
    m_built = true;
    m_figures.Update(world);
    // Counts frames since the scene began. The fade from black and the age of hints both run on
    // it, so the tally must be updated before this line.
    m_sinceScene = m_figures.freshScene() ? 0 : m_sinceScene + 1;
    HudLayout::Block* modal = m_hud.modal();
    const HudLayout::Block* backdrop = m_hud.backdrop();
    const ScoreManager* score = ScoreManager::Instance.get();
    // A panel holding a toggle is taken for the settings, which the pause menu draws itself.
    bool settingsPanel = modal && std::any_of(modal->items.begin(), modal->items.end(), [](const HudLayout::Item& i) {
        return dynamic_cast<Toggle*>(i.widget) != nullptr;
    });
    // Needs a decided match, so another panel shown during play keeps its ordinary drawing.
    bool endPanel = modal && !settingsPanel && score && (score->won || score->lost);
    // While paused, the end panel isn't rearranged; it is then drawn further down as an ordinary
    // block under the pause menu.
    if (pause) pause->Arrange(settingsPanel ? modal : nullptr, width, height);
    else if (endPanel) m_end.Arrange(*modal, width, height);

    // What bars and cards must keep clear of. Panel and backdrop are left out: they are painted
    // over the world's labels anyway.
    std::vector<ScreenBox> obstacles;
    for (auto& b : m_hud.blocks())
        if (!b.empty && b.kind != HudLayout::Kind::Backdrop && b.kind != HudLayout::Kind::Panel) obstacles.push_back(b.bounds);
    // A backdrop hides the world, so none of its labels are worked out.
    if (!backdrop) {
        std::vector<WorldBar> bars = WorldBars(world, width, height, viewProj);
        std::vector<ScreenBox> over = obstacles;
        // Behind a panel of the game the world's labels rest.
        bool cards = !modal && !pause;
        if (cards) {
            // Two lists settle who gives way: bars near the player go into avoid and push the
            // cards aside, while the shown cards go into over and hide the other bars.
            std::vector<ScreenBox> avoid = obstacles;
            for (auto& b : bars)
                if (b.nearPlayer) avoid.push_back(b.box);
            m_cards.Build(world, width, height, viewProj, avoid, measure);
            for (auto& c : m_cards.cards())
                if (c.shown) over.push_back(c.box);
        }
        DrawWorldBars(bars, over, dl, layout);
        if (m_hitNumbers && !modal && !pause)
            for (const HitLook::Number& n : *m_hitNumbers) {
                float clip[4];
                // Climbs 1.2 units a second, measured in the world, so the number stays over its
                // place as the camera moves.
                Vector3 at = n.at + Vector3(0, n.age * 1.2f, 0);
                viewProj.Project(at, clip);
                if (clip[3] <= 0.05f) continue;
                float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * width, sy = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * height;
                // Solid for the first third of a second, then fading to nothing at about 0.89
                // seconds, just before HitLook drops the number at 0.9.
                float a = std::clamp(1.6f - n.age * 1.8f, 0.0f, 1.0f);
                // Pops large and settles, in the colour of hits, not of gathering.
                float fs = std::min(width, height) * 0.045f * (1 + 0.5f * std::exp(-n.age * 10));
                std::string s = "-" + std::to_string(n.amount);
                ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, s.c_str());
                ImVec2 p(sx - ts.x / 2, sy - ts.y / 2);
                // Four dark copies, one towards each corner, form an outline that keeps the number
                // readable on any ground.
                for (float ox : {-2.0f, 2.0f})
                    for (float oy : {-2.0f, 2.0f}) dl->AddText(font, fs, Pt(p.x + ox, p.y + oy), IM_COL32(60, 10, 10, static_cast<int>(200 * a)), s.c_str());
                dl->AddText(font, fs, p, IM_COL32(255, 84, 60, static_cast<int>(255 * a)), s.c_str());
            }
        // Cards were placed before the bars but are painted after bars and numbers, so they lie on
        // top.
        if (cards)
            for (auto& c : m_cards.cards()) {
                if (!c.shown) continue;
                DrawCard(c, dl, font);
                if (layout) layout->Add({"card", c.text, c.box.x, c.box.y, c.box.w, c.box.h});
            }
    }
    bool dim = modal || pause;
    // Called even when no hint will be shown, so that the record of when each appeared stays
    // current behind a panel.
    const HudLayout::Block* hint = ChooseHint(m_hud.blocks());
    for (auto& b : m_hud.blocks()) {
        // Panel and backdrop wait until the dimming below is down, or they would be darkened with
        // the rest.
        if (&b == modal || &b == backdrop || b.empty) continue;
        if (b.kind == HudLayout::Kind::Hint) {
            // Hints and countdowns behind a panel would only speak past it.
            if (dim || &b != hint) continue;
            DrawBanner(b, dl, font, width, height);
            if (layout) layout->Add({"banner", b.text, b.bounds.x, b.bounds.y, b.bounds.w, b.bounds.h});
            continue;
        }
        DrawBlock(b, dl, font, width, height, 1);
        if (layout) layout->Add({BlockKind(b.kind), b.text, b.bounds.x, b.bounds.y, b.bounds.w, b.bounds.h});
    }
    if (dim) RoundedBox(dl, Pt(0, 0), Pt(width, height), IM_COL32(8, 10, 18, 150), 0);
    if (endPanel && !pause) {
        // The end screen moves by the world's time, not the window's clock.
        m_end.Draw(dl, font, *modal, score->won, m_figures, width, height, world.time(), layout);
    } else if (modal && !(pause && settingsPanel)) {
        DrawBlock(*modal, dl, font, width, height, 1);
        if (layout) layout->Add({"panel", modal->text, modal->bounds.x, modal->bounds.y, modal->bounds.w, modal->bounds.h});
    }
    // After the panel, so that the menu lies over it.
    if (pause) pause->Draw(dl, font, settingsPanel ? modal : nullptr, width, height, layout);
    // Over all that came before, panel and pause menu included; the fades and the joystick follow.
    if (backdrop) {
        DrawBlock(*backdrop, dl, font, width, height, 1);
        if (layout) layout->Add({"backdrop", backdrop->text, 0, 0, width, height});
    }
    // A new scene comes up out of black.
    constexpr int kFadeFrames = 36;
    // Opaque at frame 0, about half at frame 18 and gone from frame 36 on. It counts frames and
    // not seconds, so its length depends on the frame rate.
    if (m_sinceScene < kFadeFrames)
        RoundedBox(dl, Pt(0, 0), Pt(width, height), IM_COL32(8, 10, 18, static_cast<int>(255 * (1 - static_cast<float>(m_sinceScene) / kFadeFrames))), 0);
    // And goes to black on the way out.
    if (m_fadeOut > 0) RoundedBox(dl, Pt(0, 0), Pt(width, height), IM_COL32(8, 10, 18, static_cast<int>(255 * m_fadeOut)), 0);
    // Drawn last and hidden whenever a panel, the pause menu or a backdrop is up. The ring stays
    // at the origin and the knob follows its own point.
    if (m_stickActive && !dim && !backdrop) {
        float radius = height * 0.07f;
        dl->AddCircle(Pt(m_ox, m_oy), radius, IM_COL32(255, 255, 255, 170), 40, 4);
        dl->AddCircleFilled(Pt(m_kx, m_ky), radius * 0.45f, IM_COL32(255, 255, 255, 200));
        if (layout) layout->Add({"joystick", "", m_ox - radius, m_oy - radius, 2 * radius, 2 * radius});
    }
}

// Finds the button or toggle at a point, or null. It normally reuses the blocks of the last Draw,
// with any rearrangement by the end screen or pause menu, so a press meets what is on the screen.
Widget* Hud::Pick(World& world, float px, float py, float width, float height, const Mat4&) {
    if (!m_built || width != m_width || height != m_height) {
        // Nothing drawn yet at this size: lay out without a font, by the widgets' rectangles.
        m_hud.Build(world, width, height, [](const std::string&, float px_, float& w, float& h) { w = 0, h = px_; });
        m_width = width;
        m_height = height;
        m_built = true;
    }
    // While a backdrop covers the window nothing can be pressed.
    if (m_hud.backdrop()) return nullptr;
    const HudLayout::Block* modal = m_hud.modal();
    auto& blocks = m_hud.blocks();
    // Backwards, because what is painted later lies on top and should be hit first. An open panel
    // shuts out all other blocks.
    for (auto bi = blocks.rbegin(); bi != blocks.rend(); ++bi) {
        if (modal && &*bi != modal) continue;
        for (auto it = bi->items.rbegin(); it != bi->items.rend(); ++it) {
            Widget* w = it->widget;
            // Asked again here, since a widget may have been hidden after the layout was made.
            if (!w->visible()) continue;
            // Pictures and labels are passed over, so one lying on a button doesn't block it.
            if (!dynamic_cast<Button*>(w) && !dynamic_cast<Toggle*>(w)) continue;
            if (it->box.Contains(px, py)) return w;
        }
    }
    // Buttons placed in the world (none today) are reached through their projection.
    (void)world;
    return nullptr;
}
