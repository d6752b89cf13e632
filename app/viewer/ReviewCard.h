#pragma once
#include "app/viewer/ScreenBox.h"

class ScreenLayout;
struct ImDrawList;
struct ImFont;

// The store's rating prompt, drawn as one of the game's own windows: asked for when the store
// launches its review flow, shown once the victory panel has been on screen for a moment, and
// closed by either of its buttons. A tap on a star picks the rating.
class ReviewCard {
public:
    static constexpr int kDelayFrames = 150;  // the victory is seen first

    void Ask(int frame) {
        m_asked = true;
        m_showFrom = frame + kDelayFrames;
    }
    bool Visible(int frame) const { return m_asked && frame >= m_showFrom; }
    void Draw(ImDrawList* dl, ImFont* font, float width, float height, int frame, ScreenLayout* layout);
    // A press while the card is up: always taken (the card is modal).
    void Tap(float x, float y);
    int stars() const { return m_stars; }

private:
    bool m_asked = false;
    int m_showFrom = 0;
    int m_stars = 5;
    ScreenBox m_starBox[5], m_rate, m_later;
};
