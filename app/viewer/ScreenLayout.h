#pragma once
#include <string>
#include <vector>

// What one frame drew on screen, for tests and for tuning the HUD: every card, HUD block and
// label with its rectangle in window pixels (top left, y down).
struct LayoutItem {
    std::string kind;  // "card", "hud", "panel", "menu", "joystick", "label"
    std::string text;  // the texts shown, one line each
    float x = 0, y = 0, width = 0, height = 0;
};

class ScreenLayout {
public:
    void Clear() { m_items.clear(); }
    void Add(LayoutItem item) { m_items.push_back(std::move(item)); }
    const std::vector<LayoutItem>& items() const { return m_items; }
    // {"width", "height", "paused", "items": [{"kind", "text", "rect": [x, y, w, h]}]}
    bool Write(const std::string& path, int width, int height, bool paused, std::string& error) const;
    std::string Json(int width, int height, bool paused) const;  // what Write writes

private:
    std::vector<LayoutItem> m_items;
};
