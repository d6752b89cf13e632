#pragma once
#include <algorithm>

// A rectangle in window pixels: top left corner, y down.
struct ScreenBox {
    float x = 0, y = 0, w = 0, h = 0;

    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    // True when the two share more than a sliver (touching edges do not count).
    bool Overlaps(const ScreenBox& o, float gap = 0) const {
        return x < o.right() + gap - 0.5f && o.x < right() + gap - 0.5f && y < o.bottom() + gap - 0.5f && o.y < bottom() + gap - 0.5f;
    }
    ScreenBox United(const ScreenBox& o) const {
        float x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        return {x0, y0, std::max(right(), o.right()) - x0, std::max(bottom(), o.bottom()) - y0};
    }
    bool Inside(float width, float height) const { return x >= -0.5f && y >= -0.5f && right() <= width + 0.5f && bottom() <= height + 0.5f; }
    ScreenBox Grown(float by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
};
