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
#include "engine/ui/WidgetVisitor.h"
#include "game/match/ScoreManager.h"

namespace {

// A colour of the HUD's own palette, 8 bits a channel.
struct Rgba {
    int r, g, b, a = 255;
    ImU32 U32() const { return IM_COL32(r, g, b, a); }
    // With its alpha scaled by a fade.
    ImU32 Faded(float alpha) const { return IM_COL32(r, g, b, static_cast<int>(a * alpha)); }
};

// A point of an icon's outline, in sides of the icon from its centre (y down).
struct IconPoint {
    float x, y;
};

// The HUD's look in one table. Lengths are fractions of what they belong to (a bar's height, an
// icon's side, the window's width or height), or pixels where they say so.
struct HudLook {
    struct {
        float offset = 1.5f;  // pixels down and right
        int alpha = 140;
    } textShadow;
    // The loading screen's title card.
    struct {
        Rgba skyTop{46, 70, 128}, skyBottom{244, 178, 110};
        Rgba hills[3] = {{92, 138, 80}, {70, 118, 64}, {52, 96, 52}};  // far to near
        float hillTop = 0.72f, hillTopStep = 0.09f;  // of the height, nearer layers lower
        float hillRadius = 0.22f, hillRadiusStep = 0.05f, hillSpacing = 0.25f, layerShift = 0.12f;  // of the width
        float hillSink = 0.55f;  // of a hill's radius, its centre below the layer's top
        float groundDrop = 0.05f;  // of the height, the layer's flat ground below its top
        int hillSegments = 48;
        int pines = 7;
        float pineLeft = 0.06f, pineSpacing = 0.145f;  // of the width
        float pineFoot = 0.86f, pineFootStep = 0.02f, pineHeight = 0.09f, pineHeightStep = 0.02f;  // of the height
        float pineHalfWidth = 0.32f;  // of its height
        Rgba pine{34, 78, 44};
        float veil = 0.35f;  // the backdrop's colour over it all
    } title;
    // A resource's icon, drawn as the thing itself; shades scale the resource's colour.
    struct {
        Rgba edge{30, 22, 16, 200};
        float edgeWidth = 0.04f;  // at least a pixel
        struct {
            IconPoint from{-0.42f, -0.2f}, to{0.3f, 0.2f};
            float corner = 0.1f, shade = 0.85f;
            float endX = 0.28f, endRadius = 0.21f, endShade = 1.25f, ringRadius = 0.13f, ringShade = 0.7f;
            int segments = 20;
        } log;
        struct {
            float radius = 0.38f, shade = 0.8f, faceShift = -0.03f, faceRadius = 0.3f, faceShade = 1.15f;
            int segments = 24;
        } coin;
        float stoneShade = 1.0f, stoneFacetShade = 1.3f;
        float ingotShade = 1.1f;
        float gemShade = 1.0f, gemFacetShade = 1.4f, gemFacetTip = -0.05f;
    } icon;
    // Health bars and radial timers over the world.
    struct {
        float nearest = 0.05f;  // a clip-space w at or below this is at the eye or behind it
        float largest = 0.5f;  // of the window, in either direction: larger is right at the eye
        float minHeight = 4, maxHeight = 9;  // pixels
        float nearPlayer = 1.5f;  // world units: always shown, over cards and blocks
        float corner = 0.4f;  // of the height
        Rgba track{20, 20, 24, 200};
        float healthy = 0.5f, wounded = 0.25f;  // fractions of health where the colour turns
        Rgba healthyFill{96, 214, 90}, woundedFill{236, 196, 60}, dyingFill{226, 74, 60};
        float timerAlpha = 0.8f;
        int timerSegments = 32;
    } worldBar;
    // A card over a world label.
    struct {
        float tag = 1.1f, tagCentre = 0.4f, tagRadius = 0.38f, loneTagRadius = 0.4f;  // of the font size
        float tagIconShift = 0.1f;  // of the font size: the resource icon's box starts left of the tag's
        float icon = 0.7f, iconCorner = 0.25f, nameAt = 1.2f;  // of the rows' font size; the corner of the icon
        float rowGap = 2;  // pixels
    } card;
    // A block of screen widgets.
    struct {
        float boxCorner = 1.5f;  // of the box padding
        float imageCorner = 0.12f;  // of the image's shorter side
        float tipMinFont = 16, tipFont = 0.035f;  // pixels; of the window's smaller side
        float tipWidth = 0.9f, tipAt = 0.62f;  // of the window's width; of its height, the tip's centre
        Rgba tipText{235, 235, 235};
        float labelMinFont = 10, labelFont = 0.3f;  // pixels; of the image's height
        Rgba labelText{40, 40, 40};
        float minFont = 9;  // pixels
        float sliderCorner = 0.4f, sliderInset = 2;  // of the height; pixels
        Rgba sliderTrack{30, 30, 30, 180}, sliderFill{90, 220, 90};
        float toggleKnob = 0.42f;  // of the height
        Rgba toggleOn{70, 190, 90}, toggleOff{120, 120, 120}, toggleKnobColour{250, 250, 250};
        float buttonCorner = 0.25f;  // of the height
        Rgba button{250, 180, 40}, buttonOff{150, 150, 150};
    } block;
    // A hint or countdown, as a banner with an icon at its left end.
    struct {
        float alertRed = 0.9f, alertGreen = 0.5f;  // text redder and less green than these is an alert
        IconPoint shadow{2, 4};  // pixels
        Rgba shadowColour{0, 0, 0, 70};
        Rgba alert{150, 40, 34, 235}, info{28, 44, 82, 235};
        float icon = 0.36f, glyph = 1.5f;  // of the height; of the icon's radius
        int iconSegments = 24;
        Rgba alertIcon{255, 214, 90}, infoIcon{255, 200, 70}, glyphColour{60, 36, 16};
    } banner;
    // Damage numbers rising over the characters hit.
    struct {
        float rise = 1.2f;  // world units a second
        float fadeFrom = 1.6f, fadeRate = 1.8f;  // alpha against age in seconds
        float font = 0.045f;  // of the window's smaller side
        float pop = 0.5f, settleRate = 10;  // larger by this at first, settling at this rate
        float outline = 2;  // pixels
        Rgba outlineColour{60, 10, 10, 200}, colour{255, 84, 60};
    } hit;
    Rgba dim{8, 10, 18, 150};  // the world behind a panel
    Rgba fade{8, 10, 18};      // a new scene comes up out of this, the window leaves a scene into it
    int fadeFrames = 36;
    struct {
        float radius = 0.07f, knob = 0.45f;  // of the window's height; of the radius
        float ringWidth = 4;  // pixels
        int ringSegments = 40;
        Rgba ring{255, 255, 255, 170}, knobColour{255, 255, 255, 200};
    } stick;
};
constexpr HudLook kHud{};

// The outlines of the resources drawn as polygons: a rock, an ingot, a cut gem.
constexpr IconPoint kStoneOutline[] = {{-0.4f, 0.25f}, {-0.32f, -0.12f}, {-0.05f, -0.32f}, {0.3f, -0.2f}, {0.42f, 0.18f}, {0.1f, 0.3f}};
constexpr IconPoint kIngotOutline[] = {{-0.42f, 0.2f}, {-0.26f, -0.16f}, {0.26f, -0.16f}, {0.42f, 0.2f}};
constexpr IconPoint kGemOutline[] = {{0, 0.4f}, {-0.38f, -0.08f}, {-0.2f, -0.3f}, {0.2f, -0.3f}, {0.38f, -0.08f}};

ImU32 ToU32(const Color& c, float alphaScale = 1) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
}

ImVec2 Pt(float x, float y) { return ImVec2(x, y); }

// A filled rectangle with rounded corners. Corners of a pixel or so are drawn square: the
// drawing list's arc table has no entry for them (a radius near 1 divides by zero).
void RoundedBox(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 colour, float rounding) {
    if (!(b.x > a.x) || !(b.y > a.y)) return;
    rounding = std::min(rounding, std::min(b.x - a.x, b.y - a.y) * 0.5f - 1);
    dl->AddRectFilled(a, b, colour, rounding >= 2 ? rounding : 0);
}

Color ImageColour(const Image& img) {
    Color c = img.color;
    if (img.picture) {
        const Color& pc = img.picture->color;
        c = {c.r * pc.r, c.g * pc.g, c.b * pc.b, c.a * pc.a};
    }
    return c;
}

void ShadowedText(ImDrawList* dl, ImFont* font, float fs, ImVec2 p, ImU32 colour, const std::string& s, float alpha = 1) {
    const auto& shadow = kHud.textShadow;
    dl->AddText(font, fs, Pt(p.x + shadow.offset, p.y + shadow.offset), IM_COL32(0, 0, 0, static_cast<int>(shadow.alpha * alpha)), s.c_str());
    dl->AddText(font, fs, p, colour, s.c_str());
}

bool SameWords(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// The title card behind the loading screen: a sky darkening into the evening at the top, low
// hills in the greens of the fields, and the backdrop's own colour as a veil over them.
void DrawTitleBackdrop(ImDrawList* dl, float width, float height, const Color& veil, float alpha) {
    const auto& k = kHud.title;
    dl->AddRectFilledMultiColor(Pt(0, 0), Pt(width, height), k.skyTop.Faded(alpha), k.skyTop.Faded(alpha), k.skyBottom.Faded(alpha),
                                k.skyBottom.Faded(alpha));
    for (int layer = 0; layer < 3; ++layer) {
        const ImU32 hill = k.hills[layer].Faded(alpha);
        float base = height * (k.hillTop + k.hillTopStep * static_cast<float>(layer));
        for (int i = -1; i < 5; ++i) {
            float r = width * (k.hillRadius + k.hillRadiusStep * static_cast<float>((i + layer) % 3));
            float cx = width * (k.hillSpacing * static_cast<float>(i) + k.layerShift * static_cast<float>(layer));
            dl->AddCircleFilled(Pt(cx, base + r * k.hillSink), r, hill, k.hillSegments);
        }
        dl->AddRectFilled(Pt(0, base + height * k.groundDrop), Pt(width, height), hill);
    }
    // A few low-poly pines on the nearest hill.
    for (int i = 0; i < k.pines; ++i) {
        float x = width * (k.pineLeft + k.pineSpacing * static_cast<float>(i)), y = height * (k.pineFoot + k.pineFootStep * static_cast<float>(i % 2));
        float h = height * (k.pineHeight + k.pineHeightStep * static_cast<float>(i % 3));
        dl->AddTriangleFilled(Pt(x, y - h), Pt(x - h * k.pineHalfWidth, y), Pt(x + h * k.pineHalfWidth, y), k.pine.Faded(alpha));
    }
    dl->AddRectFilled(Pt(0, 0), Pt(width, height), ToU32({veil.r, veil.g, veil.b, k.veil}, alpha));
}

// A resource's icon drawn as the thing itself (a log, a rock, a coin, an ingot, a gem) in its
// colour, in place of a square with the word in it. False for anything else.
bool DrawResourceIcon(ImDrawList* dl, const std::string& kind, const ScreenBox& r, const Color& colour, float alpha) {
    const auto& k = kHud.icon;
    float s = std::min(r.w, r.h), cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    auto shade = [&](float f) { return ToU32({colour.r * f, colour.g * f, colour.b * f, 1}, alpha); };
    auto at = [&](IconPoint p) { return Pt(cx + s * p.x, cy + s * p.y); };
    ImU32 edge = k.edge.Faded(alpha);
    float edgeWidth = std::max(1.0f, s * k.edgeWidth);
    // A closed outline filled in the resource's colour, with a lighter facet from two of its
    // corners to a point inside.
    auto faceted = [&]<size_t N>(const IconPoint (&outline)[N], float fill, int facet, IconPoint tip, float facetShade) {
        constexpr int n = static_cast<int>(N);
        ImVec2 p[N];
        for (int i = 0; i < n; ++i) p[i] = at(outline[i]);
        dl->AddConvexPolyFilled(p, n, shade(fill));
        if (facet >= 0) dl->AddTriangleFilled(p[facet], p[facet + 1], at(tip), shade(facetShade));
        dl->AddPolyline(p, n, edge, ImDrawFlags_Closed, edgeWidth);
    };
    if (kind == "Wood") {
        // A log lying across, its cut end showing rings.
        const auto& l = k.log;
        ImVec2 end = Pt(cx + s * l.endX, cy);
        RoundedBox(dl, at(l.from), at(l.to), shade(l.shade), s * l.corner);
        dl->AddCircleFilled(end, s * l.endRadius, shade(l.endShade), l.segments);
        dl->AddCircle(end, s * l.ringRadius, shade(l.ringShade), l.segments, edgeWidth);
        dl->AddCircle(end, s * l.endRadius, edge, l.segments, edgeWidth);
        return true;
    }
    if (kind == "Stone") {
        faceted(kStoneOutline, k.stoneShade, 1, {0, 0}, k.stoneFacetShade);
        return true;
    }
    if (kind == "Gold") {
        const auto& c = k.coin;
        dl->AddCircleFilled(Pt(cx, cy), s * c.radius, shade(c.shade), c.segments);
        dl->AddCircleFilled(Pt(cx + s * c.faceShift, cy + s * c.faceShift), s * c.faceRadius, shade(c.faceShade), c.segments);
        dl->AddCircle(Pt(cx, cy), s * c.radius, edge, c.segments, edgeWidth);
        return true;
    }
    if (kind == "Iron") {
        faceted(kIngotOutline, k.ingotShade, -1, {0, 0}, 0);
        return true;
    }
    if (kind == "Gem") {
        faceted(kGemOutline, k.gemShade, 2, {0, k.gemFacetTip}, k.gemFacetShade);
        return true;
    }
    return false;
}

HudLayout::Measure MeasureWith(ImFont* font) {
    return [font](const std::string& s, float px, float& w, float& h) {
        ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, 0, s.c_str());
        w = ts.x;
        h = ts.y;
    };
}

const char* BlockKind(HudLayout::Kind k) {
    switch (k) {
        case HudLayout::Kind::Panel: return "panel";
        case HudLayout::Kind::Backdrop: return "backdrop";
        default: return "hud";
    }
}

}  // namespace

bool WidgetRect(const Widget& w, float width, float height, const Mat4& viewProj, float& x, float& y, float& rw, float& rh) {
    if (w.placement == WidgetPlacement::Screen) {
        Widget::Rect r = w.ScreenRect(width, height);
        x = r.x; y = r.y; rw = r.width; rh = r.height;
        return true;
    }
    float clip[4];
    viewProj.Project(w.WorldPosition(), clip);
    if (clip[3] <= kHud.worldBar.nearest) return false;
    float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * width;
    float sy = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * height;
    // World sizes shrink with distance: a unit at distance d covers height / (2 d tan(fov/2)).
    float pixelsPerUnit = height * 0.5f * viewProj.at(1, 1) / clip[3];
    rw = w.size[0] * pixelsPerUnit;
    rh = w.size[1] * pixelsPerUnit;
    x = sx - rw / 2;
    y = sy - rh / 2;
    return true;
}

std::vector<Hud::WorldBar> Hud::WorldBars(World& world, float width, float height, const Mat4& viewProj) const {
    std::vector<WorldBar> out;
    GameObject* player = world.FindWithTag("Player");
    for (Widget* w : world.FindObjectsOfType<Widget>()) {
        if (!w->visible() || w->placement != WidgetPlacement::World) continue;
        const Slider* slider = nullptr;
        const Image* timer = nullptr;
        VisitWidget(*w, Overloaded{[&](const Slider& s) { slider = &s; },
                                   [&](const Image& img) { timer = img.fillMethod == FillMethod::Radial ? &img : nullptr; }});
        if (!slider && !timer) continue;
        float x, y, rw, rh;
        if (!WidgetRect(*w, width, height, viewProj, x, y, rw, rh)) continue;
        if (x + rw < 0 || y + rh < 0 || x > width || y > height) continue;
        // Right in front of the camera a bar would cover the window (and its corners would
        // round at sizes the drawing list cannot take).
        const auto& k = kHud.worldBar;
        if (!std::isfinite(x + y + rw + rh) || rw > width * k.largest || rh > height * k.largest) continue;
        // Health bars stay thin and readable whatever the distance; an empty one (a bare
        // site, a fallen fighter) tells nothing.
        if (slider && slider->normalizedValue() <= 0) continue;
        if (slider) rh = std::clamp(rh, k.minHeight, k.maxHeight);
        bool near = false;
        if (player) {
            Vector3 d = w->WorldPosition() - player->transform()->position();
            near = d.x * d.x + d.z * d.z < k.nearPlayer * k.nearPlayer;
        }
        out.push_back({slider, timer, {x, y, rw, rh}, near});
    }
    return out;
}

void Hud::DrawWorldBars(const std::vector<WorldBar>& bars, const std::vector<ScreenBox>& over, ImDrawList* dl, ScreenLayout* layout) {
    for (const WorldBar& bar : bars) {
        const ScreenBox& b = bar.box;
        if (!bar.nearPlayer && std::any_of(over.begin(), over.end(), [&](const ScreenBox& o) { return o.Overlaps(b); })) continue;
        float x = b.x, y = b.y, rw = b.w, rh = b.h;
        const auto& k = kHud.worldBar;
        if (const Slider* slider = bar.health) {
            float r = rh * k.corner;
            RoundedBox(dl, Pt(x - 1, y - 1), Pt(x + rw + 1, y + rh + 1), k.track.U32(), r + 1);
            float f = slider->normalizedValue();
            // Green while healthy, through yellow to red when nearly gone.
            ImU32 fill = f > k.healthy ? k.healthyFill.U32() : (f > k.wounded ? k.woundedFill.U32() : k.dyingFill.U32());
            if (f > 0) RoundedBox(dl, Pt(x + 1, y + 1), Pt(x + 1 + (rw - 2) * f, y + rh - 1), fill, r);
        } else {
            const Image* img = bar.timer;
            float f = img->fillAmount();
            if (f <= 0) continue;
            ImVec2 c(x + rw / 2, y + rh / 2);
            float radius = std::min(rw, rh) / 2;
            dl->PathLineTo(c);
            const float pi = 3.14159265f;
            dl->PathArcTo(c, radius, -pi / 2, -pi / 2 + 2 * pi * f, k.timerSegments);
            dl->PathFillConvex(ToU32(ImageColour(*img), k.timerAlpha));
        }
        if (layout) layout->Add({"bar", "", x, y, rw, rh});
    }
}

void Hud::DrawCard(const CardLayout::Card& c, ImDrawList* dl, ImFont* font) {
    float a = c.alpha;
    float pad = CardLayout::Padding(c.fontPx), rowPx = CardLayout::RowFont(c.fontPx);
    const ScreenBox& b = c.box;
    const auto& k = kHud.card;
    RoundedBox(dl, Pt(b.x, b.y), Pt(b.right(), b.bottom()), ToU32(c.back, a), pad);
    float y = b.y + pad;
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const auto& l = c.lines[i];
        ImVec2 ts = font->CalcTextSizeA(c.fontPx, FLT_MAX, 0, l.text.c_str());
        float tag = (i == 0 && c.hasTag) ? c.fontPx * k.tag : 0;
        float x = b.x + (b.w - ts.x - tag) / 2;
        ScreenBox icon{x - c.fontPx * k.tagIconShift, y + ts.y / 2 - c.fontPx * 0.5f, c.fontPx, c.fontPx};
        if (tag > 0 && !DrawResourceIcon(dl, c.tagKind, icon, c.tag, a))
            dl->AddCircleFilled(Pt(x + c.fontPx * k.tagCentre, y + ts.y / 2), c.fontPx * k.tagRadius, ToU32(c.tag, a));
        ShadowedText(dl, font, c.fontPx, Pt(x + tag, y), ToU32(l.color, a), l.text, a);
        y += ts.y;
    }
    if (c.lines.empty() && c.hasTag) dl->AddCircleFilled(Pt(b.x + b.w / 2, b.y + b.h / 2), c.fontPx * k.loneTagRadius, ToU32(c.tag, a));
    // Rows: icon, name, then the count at the right edge.
    for (auto& r : c.rows) {
        ImVec2 ns = font->CalcTextSizeA(rowPx, FLT_MAX, 0, r.name.c_str());
        ImVec2 cs = font->CalcTextSizeA(rowPx, FLT_MAX, 0, r.count.c_str());
        float h = std::max(ns.y, cs.y);
        float icon = rowPx * k.icon;
        RoundedBox(dl, Pt(b.x + pad, y + (h - icon) / 2), Pt(b.x + pad + icon, y + (h + icon) / 2), ToU32(r.icon, a), icon * k.iconCorner);
        ShadowedText(dl, font, rowPx, Pt(b.x + pad + rowPx * k.nameAt, y), ToU32(r.nameColor, a), r.name, a);
        ShadowedText(dl, font, rowPx, Pt(b.right() - pad - cs.x, y), ToU32(r.countColor, a), r.count, a);
        y += h + k.rowGap;
    }
}

namespace {

// Draws one widget of a block in its box, in the way of the widget's class.
class BlockWidgetPainter final : public WidgetVisitor {
public:
    BlockWidgetPainter(const HudLayout::Block& blk, const HudLayout::Item& item, ImDrawList* dl, ImFont* font, float width, float height,
                       float alpha)
        : m_blk(blk), m_item(item), m_dl(dl), m_font(font), m_width(width), m_height(height), m_alpha(alpha) {}

    void Visit(const Image& img) override {
        const auto& k = kHud.block;
        const ScreenBox& r = m_item.box;
        ImVec2 a(r.x, r.y), b(r.right(), r.bottom());
        if (DrawFlagPicture(m_dl, img, a, b, m_alpha)) return;
        float f = img.fillAmount();
        if (img.fillMethod == FillMethod::Horizontal) b.x = r.x + r.w * f;
        else if (img.fillMethod == FillMethod::Vertical) a.y = r.y + r.h * (1 - f);
        bool backdrop = m_blk.kind == HudLayout::Kind::Backdrop;
        if (backdrop && r.w >= m_width && r.h >= m_height)
            DrawTitleBackdrop(m_dl, m_width, m_height, ImageColour(img), m_alpha);  // edge to edge
        else if (img.picture && !backdrop && DrawResourceIcon(m_dl, img.picture->label, r, ImageColour(img), m_alpha))
            return;
        else if (f > 0)
            RoundedBox(m_dl, a, b, ToU32(ImageColour(img), m_alpha), std::min(r.w, r.h) * k.imageCorner);
        if (img.picture && !img.picture->label.empty()) Label(img.picture->label);
    }

    void Visit(const Text& t) override {
        float fs = std::max(t.fontSize * m_height / Widget::kCanvasHeight * m_item.scale, kHud.block.minFont);
        ShadowedText(m_dl, m_font, fs, Pt(m_item.box.x, m_item.box.y), ToU32(m_item.onFill ? Color::white() : t.color, m_alpha), t.text, m_alpha);
    }

    void Visit(const Slider& s) override {
        const auto& k = kHud.block;
        const ScreenBox& r = m_item.box;
        float rr = r.h * k.sliderCorner, in = k.sliderInset;
        RoundedBox(m_dl, Pt(r.x, r.y), Pt(r.right(), r.bottom()), k.sliderTrack.Faded(m_alpha), rr);
        float f = s.normalizedValue();
        if (f > 0) RoundedBox(m_dl, Pt(r.x + in, r.y + in), Pt(r.x + in + (r.w - 2 * in) * f, r.bottom() - in), k.sliderFill.U32(), rr);
    }

    void Visit(const Toggle& tg) override {
        const auto& k = kHud.block;
        const ScreenBox& r = m_item.box;
        RoundedBox(m_dl, Pt(r.x, r.y), Pt(r.right(), r.bottom()), tg.isOn() ? k.toggleOn.U32() : k.toggleOff.U32(), r.h * 0.5f);
        float kx = tg.isOn() ? r.right() - r.h * 0.5f : r.x + r.h * 0.5f;
        m_dl->AddCircleFilled(Pt(kx, r.y + r.h * 0.5f), r.h * k.toggleKnob, k.toggleKnobColour.U32());
    }

    void Visit(const Button& btn) override {
        // A button draws its own face only when no image on its object does.
        if (btn.gameObject()->GetComponent<Image>()) return;
        const auto& k = kHud.block;
        const ScreenBox& r = m_item.box;
        RoundedBox(m_dl, Pt(r.x, r.y), Pt(r.right(), r.bottom()), btn.interactable ? k.button.U32() : k.buttonOff.U32(), r.h * k.buttonCorner);
    }

private:
    // A picture's label: on a loading screen the tip under the title (unless it is the title),
    // elsewhere a caption at the picture's foot.
    void Label(const std::string& label) {
        const auto& k = kHud.block;
        const ScreenBox& r = m_item.box;
        if (m_blk.kind != HudLayout::Kind::Backdrop) {
            float fs = std::max(k.labelMinFont, r.h * k.labelFont);
            ImVec2 ts = m_font->CalcTextSizeA(fs, FLT_MAX, 0, label.c_str());
            m_dl->AddText(m_font, fs, Pt(r.x + (r.w - ts.x) / 2, r.bottom() - ts.y - 1), k.labelText.Faded(m_alpha), label.c_str());
            return;
        }
        bool saysTitle = false;
        for (auto& other : m_blk.items)
            VisitWidget(*other.widget, [&](const Text& t) { saysTitle = saysTitle || SameWords(t.text, label); });
        if (saysTitle) return;  // the title once is enough
        // Between the title and the bar, on its own line.
        float fs = std::max(k.tipMinFont, std::min(m_width, m_height) * k.tipFont);
        float wrap = m_width * k.tipWidth;
        ImVec2 ts = m_font->CalcTextSizeA(fs, wrap, wrap, label.c_str());
        ImVec2 p(m_width / 2 - ts.x / 2, m_height * k.tipAt - ts.y / 2);
        const auto& shadow = kHud.textShadow;
        m_dl->AddText(m_font, fs, Pt(p.x + shadow.offset, p.y + shadow.offset), IM_COL32(0, 0, 0, shadow.alpha), label.c_str(), nullptr, wrap);
        m_dl->AddText(m_font, fs, p, k.tipText.U32(), label.c_str(), nullptr, wrap);
    }

    const HudLayout::Block& m_blk;
    const HudLayout::Item& m_item;
    ImDrawList* m_dl;
    ImFont* m_font;
    float m_width, m_height, m_alpha;
};

}  // namespace

void Hud::DrawBlock(const HudLayout::Block& blk, ImDrawList* dl, ImFont* font, float width, float height, float alpha) {
    if (blk.empty) return;
    // A block's background image is drawn as the rounded box round it all.
    bool boxed = false;
    Color boxColour;
    for (auto& item : blk.items)
        if (item.background) VisitWidget(*item.widget, [&](const Image& img) { boxed = true, boxColour = ImageColour(img); });
    if (boxed) {
        const ScreenBox& b = blk.bounds;
        RoundedBox(dl, Pt(b.x, b.y), Pt(b.right(), b.bottom()), ToU32(boxColour, alpha), HudLayout::kBoxPadding * kHud.block.boxCorner);
    }
    for (auto& item : blk.items) {
        if (item.background) continue;
        BlockWidgetPainter painter(blk, item, dl, font, width, height, alpha);
        item.widget->Accept(painter);
    }
}

const HudLayout::Block* Hud::ChooseHint(const std::vector<HudLayout::Block>& blocks) {
    std::vector<HintSeen> seen;
    const HudLayout::Block* best = nullptr;
    int bestSince = -1;
    for (auto& b : blocks) {
        if (b.kind != HudLayout::Kind::Hint || b.empty) continue;
        Widget* w = b.items.front().widget;
        auto it = std::find_if(m_hintsSeen.begin(), m_hintsSeen.end(), [w](const HintSeen& h) { return h.widget == w; });
        int since = it == m_hintsSeen.end() ? m_sinceScene : it->since;
        seen.push_back({w, since});
        if (since >= bestSince) best = &b, bestSince = since;
    }
    m_hintsSeen = seen;
    return best;
}

void Hud::DrawBanner(const HudLayout::Block& blk, ImDrawList* dl, ImFont* font, float width, float height) {
    const ScreenBox& b = blk.bounds;
    Color tc = Color::white();
    for (auto& item : blk.items) VisitWidget(*item.widget, [&](const Text& t) { tc = t.color; });
    // Warm words (an alert) get a red banner; the rest a deep blue one.
    const auto& k = kHud.banner;
    bool alert = tc.r > k.alertRed && tc.g < k.alertGreen;
    float r = b.h * 0.5f;
    RoundedBox(dl, Pt(b.x + k.shadow.x, b.y + k.shadow.y), Pt(b.right() + k.shadow.x, b.bottom() + k.shadow.y), k.shadowColour.U32(), r);
    RoundedBox(dl, Pt(b.x, b.y), Pt(b.right(), b.bottom()), alert ? k.alert.U32() : k.info.U32(), r);
    float icon = b.h * k.icon;
    ImVec2 c(b.x + r, b.y + b.h / 2);
    dl->AddCircleFilled(c, icon, alert ? k.alertIcon.U32() : k.infoIcon.U32(), k.iconSegments);
    const char* glyph = alert ? "!" : "i";
    float fs = icon * k.glyph;
    ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, glyph);
    dl->AddText(font, fs, Pt(c.x - ts.x / 2, c.y - ts.y / 2), k.glyphColour.U32(), glyph);
    DrawBlock(blk, dl, font, width, height, 1);
}

void Hud::Draw(World& world, ImDrawList* dl, ImFont* font, float width, float height, const Mat4& viewProj, PauseMenu* pause,
               ScreenLayout* layout) {
    auto measure = MeasureWith(font);
    m_hud.Build(world, width, height, measure);
    m_width = width;
    m_height = height;
    m_built = true;
    m_figures.Update(world);
    m_sinceScene = m_figures.freshScene() ? 0 : m_sinceScene + 1;
    HudLayout::Block* modal = m_hud.modal();
    const HudLayout::Block* backdrop = m_hud.backdrop();
    const ScoreManager* score = ScoreManager::Instance.get();
    // The game's settings panel is the one with switches on it; the pause menu shows them.
    bool settingsPanel = false;
    if (modal)
        for (auto& item : modal->items) VisitWidget(*item.widget, [&](const Toggle&) { settingsPanel = true; });
    bool endPanel = modal && !settingsPanel && score && (score->won || score->lost);
    if (pause) pause->Arrange(settingsPanel ? modal : nullptr, width, height);
    else if (endPanel) m_end.Arrange(*modal, width, height);

    std::vector<ScreenBox> obstacles;
    for (auto& b : m_hud.blocks())
        if (!b.empty && b.kind != HudLayout::Kind::Backdrop && b.kind != HudLayout::Kind::Panel) obstacles.push_back(b.bounds);
    if (!backdrop) {
        std::vector<WorldBar> bars = WorldBars(world, width, height, viewProj);
        std::vector<ScreenBox> over = obstacles;
        // Behind a panel of the game the world's labels rest.
        bool cards = !modal && !pause;
        if (cards) {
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
                const auto& k = kHud.hit;
                float clip[4];
                Vector3 at = n.at + Vector3(0, n.age * k.rise, 0);
                viewProj.Project(at, clip);
                if (clip[3] <= kHud.worldBar.nearest) continue;
                float sx = (clip[0] / clip[3] * 0.5f + 0.5f) * width, sy = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * height;
                float a = std::clamp(k.fadeFrom - n.age * k.fadeRate, 0.0f, 1.0f);
                // Pops large and settles, in the colour of hits, not of gathering.
                float fs = std::min(width, height) * k.font * (1 + k.pop * std::exp(-n.age * k.settleRate));
                std::string s = "-" + std::to_string(n.amount);
                ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, s.c_str());
                ImVec2 p(sx - ts.x / 2, sy - ts.y / 2);
                for (float ox : {-k.outline, k.outline})
                    for (float oy : {-k.outline, k.outline}) dl->AddText(font, fs, Pt(p.x + ox, p.y + oy), k.outlineColour.Faded(a), s.c_str());
                dl->AddText(font, fs, p, k.colour.Faded(a), s.c_str());
            }
        if (cards)
            for (auto& c : m_cards.cards()) {
                if (!c.shown) continue;
                DrawCard(c, dl, font);
                if (layout) layout->Add({"card", c.text, c.box.x, c.box.y, c.box.w, c.box.h});
            }
    }
    bool dim = modal || pause;
    const HudLayout::Block* hint = ChooseHint(m_hud.blocks());
    for (auto& b : m_hud.blocks()) {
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
    if (dim) RoundedBox(dl, Pt(0, 0), Pt(width, height), kHud.dim.U32(), 0);
    if (endPanel && !pause) {
        m_end.Draw(dl, font, *modal, score->won, m_figures, width, height, world.time(), layout);
    } else if (modal && !(pause && settingsPanel)) {
        DrawBlock(*modal, dl, font, width, height, 1);
        if (layout) layout->Add({"panel", modal->text, modal->bounds.x, modal->bounds.y, modal->bounds.w, modal->bounds.h});
    }
    if (pause) pause->Draw(dl, font, settingsPanel ? modal : nullptr, width, height, layout);
    if (backdrop) {
        DrawBlock(*backdrop, dl, font, width, height, 1);
        if (layout) layout->Add({"backdrop", backdrop->text, 0, 0, width, height});
    }
    // A new scene comes up out of black.
    if (m_sinceScene < kHud.fadeFrames)
        RoundedBox(dl, Pt(0, 0), Pt(width, height), kHud.fade.Faded(1 - static_cast<float>(m_sinceScene) / kHud.fadeFrames), 0);
    // And goes to black on the way out.
    if (m_fadeOut > 0) RoundedBox(dl, Pt(0, 0), Pt(width, height), kHud.fade.Faded(m_fadeOut), 0);
    if (m_stickActive && !dim && !backdrop) {
        const auto& k = kHud.stick;
        float radius = height * k.radius;
        dl->AddCircle(Pt(m_ox, m_oy), radius, k.ring.U32(), k.ringSegments, k.ringWidth);
        dl->AddCircleFilled(Pt(m_kx, m_ky), radius * k.knob, k.knobColour.U32());
        if (layout) layout->Add({"joystick", "", m_ox - radius, m_oy - radius, 2 * radius, 2 * radius});
    }
}

Widget* Hud::Pick(World& world, float px, float py, float width, float height, const Mat4&) {
    if (!m_built || width != m_width || height != m_height) {
        // Nothing drawn yet at this size: lay out without a font, by the widgets' rectangles.
        m_hud.Build(world, width, height, [](const std::string&, float px_, float& w, float& h) { w = 0, h = px_; });
        m_width = width;
        m_height = height;
        m_built = true;
    }
    if (m_hud.backdrop()) return nullptr;
    const HudLayout::Block* modal = m_hud.modal();
    auto& blocks = m_hud.blocks();
    for (auto bi = blocks.rbegin(); bi != blocks.rend(); ++bi) {
        if (modal && &*bi != modal) continue;
        for (auto it = bi->items.rbegin(); it != bi->items.rend(); ++it) {
            Widget* w = it->widget;
            if (!w->visible()) continue;
            if (!w->pressable()) continue;
            if (it->box.Contains(px, py)) return w;
        }
    }
    // Buttons placed in the world (none today) are reached through their projection.
    (void)world;
    return nullptr;
}
