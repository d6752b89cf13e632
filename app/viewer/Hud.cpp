#include "app/viewer/Hud.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/viewer/FlagPicture.h"
#include "engine/input/Joystick.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace {

// Whether a box in window pixels misses the window altogether (its triangles would only be
// clipped away by the rasteriser, at a cost under a software one).
bool Offscreen(ImVec2 a, ImVec2 b, float width, float height) { return b.x < 0 || b.y < 0 || a.x > width || a.y > height; }

ImU32 ToU32(const Color& c, float alphaScale = 1) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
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
    if (clip[3] <= 0.05f) return false;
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

void Hud::Draw(World& world, ImDrawList* dl, ImFont* font, float width, float height, const Mat4& viewProj) {
    float canvasScale = height / Widget::kCanvasHeight;
    for (Widget* w : world.FindObjectsOfType<Widget>()) {
        if (!w->visible()) continue;
        float x, y, rw, rh;
        if (!WidgetRect(*w, width, height, viewProj, x, y, rw, rh)) continue;
        ImVec2 a(x, y), b(x + rw, y + rh);
        if (auto* img = dynamic_cast<Image*>(w)) {
            if (DrawFlagPicture(dl, *img, a, b, world.time())) continue;
            // Its label may be wider than the picture.
            bool labelled = img->picture && !img->picture->label.empty();
            if (Offscreen(a, b, width, height) && (!labelled || Offscreen(ImVec2(-FLT_MAX, a.y), ImVec2(FLT_MAX, b.y + rh + 12), width, height)))
                continue;
            Color c = img->color;
            if (img->picture) {
                const Color& pc = img->picture->color;
                c = {c.r * pc.r, c.g * pc.g, c.b * pc.b, c.a * pc.a};
            }
            float f = img->fillAmount();
            if (img->fillMethod == FillMethod::Horizontal) b.x = x + rw * f;
            else if (img->fillMethod == FillMethod::Vertical) a.y = y + rh * (1 - f);
            if (f > 0) dl->AddRectFilled(a, b, ToU32(c), std::min(rw, rh) * 0.12f);
            if (img->picture && !img->picture->label.empty()) {
                float fs = std::max(12.0f, rh * 0.08f);
                ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, img->picture->label.c_str());
                dl->AddText(font, fs, ImVec2(x + (rw - ts.x) / 2, y + rh * 0.8f), IM_COL32(40, 40, 40, 255), img->picture->label.c_str());
            }
        } else if (auto* t = dynamic_cast<Text*>(w)) {
            float fs = w->placement == WidgetPlacement::Screen ? t->fontSize * canvasScale : rh * 0.8f;
            fs = std::max(fs, 9.0f);
            ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0, t->text.c_str());
            ImVec2 p(x + (rw - ts.x) / 2, y + (rh - ts.y) / 2);
            if (Offscreen(p, ImVec2(p.x + ts.x + 2, p.y + ts.y + 2), width, height)) continue;
            dl->AddText(font, fs, ImVec2(p.x + 1.5f, p.y + 1.5f), IM_COL32(0, 0, 0, 140), t->text.c_str());
            dl->AddText(font, fs, p, ToU32(t->color), t->text.c_str());
        } else if (Offscreen(a, b, width, height)) {
            continue;
        } else if (auto* s = dynamic_cast<Slider*>(w)) {
            float r = rh * 0.4f;
            dl->AddRectFilled(a, b, IM_COL32(30, 30, 30, 180), r);
            float f = s->normalizedValue();
            if (f > 0) dl->AddRectFilled(ImVec2(x + 2, y + 2), ImVec2(x + 2 + (rw - 4) * f, y + rh - 2), IM_COL32(90, 220, 90, 255), r);
        } else if (auto* tg = dynamic_cast<Toggle*>(w)) {
            dl->AddRectFilled(a, b, tg->isOn() ? IM_COL32(70, 190, 90, 255) : IM_COL32(120, 120, 120, 255), rh * 0.5f);
            float knob = rh * 0.42f;
            float kx = tg->isOn() ? x + rw - rh * 0.5f : x + rh * 0.5f;
            dl->AddCircleFilled(ImVec2(kx, y + rh * 0.5f), knob, IM_COL32(250, 250, 250, 255));
        } else if (auto* btn = dynamic_cast<Button*>(w)) {
            // A button draws its own face only when no image on its object does.
            if (!btn->gameObject()->GetComponent<Image>())
                dl->AddRectFilled(a, b, btn->interactable ? IM_COL32(250, 180, 40, 255) : IM_COL32(150, 150, 150, 255), rh * 0.25f);
        } else if (auto* js = dynamic_cast<Joystick*>(w)) {
            (void)js;  // drawn below, where the finger is
        }
    }
    if (m_stickActive) {
        float radius = height * 0.07f;
        dl->AddCircle(ImVec2(m_ox, m_oy), radius, IM_COL32(255, 255, 255, 170), 40, 4);
        dl->AddCircleFilled(ImVec2(m_kx, m_ky), radius * 0.45f, IM_COL32(255, 255, 255, 200));
    }
}

Widget* Hud::Pick(World& world, float px, float py, float width, float height, const Mat4& viewProj) const {
    auto widgets = world.FindObjectsOfType<Widget>();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        Widget* w = *it;
        if (!w->visible()) continue;
        auto* b = dynamic_cast<Button*>(w);
        auto* t = dynamic_cast<Toggle*>(w);
        if (!b && !t) continue;
        float x, y, rw, rh;
        if (!WidgetRect(*w, width, height, viewProj, x, y, rw, rh)) continue;
        if (px >= x && px <= x + rw && py >= y && py <= y + rh) return w;
    }
    return nullptr;
}
