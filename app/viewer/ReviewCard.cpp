/*
 * Lays the card out afresh from the window size on each visible frame and leaves the star and
 * button boxes in members. Tap tests a press against those boxes, so it answers to the card as
 * last drawn. Closing the card clears the asked flag and keeps the rating.
 */
#include "app/viewer/ReviewCard.h"

#include <imgui.h>

#include <algorithm>

#include "app/viewer/ScreenLayout.h"
#include "app/viewer/UiStyle.h"

void ReviewCard::Draw(ImDrawList* dl, ImFont* font, float width, float height, int frame, ScreenLayout* layout) {
    if (!Visible(frame)) return;
    using namespace ui_style;
    float u = Unit(width, height);
    // It slides up and fades in over a third of a second.
    float t = std::clamp(static_cast<float>(frame - m_showFrom) / 20.0f, 0.0f, 1.0f);
    // Fast at first, then settling: 10 frames in, t is 0.5 and ease 0.75, so the card sits 10
    // units below its resting place.
    float ease = 1 - (1 - t) * (1 - t);
    Veil(dl, width, height, 0.45f * ease);
    float w = std::min(width - 24 * u, 520 * u), header = 86 * u, h = header + 250 * u;
    ScreenBox card{width / 2 - w / 2, height / 2 - h / 2 + (1 - ease) * 40 * u, w, h};
    Window(dl, card, u, IM_COL32(238, 150, 52, 255), header, ease);
    CentredText(dl, font, 38 * u, width / 2, card.y + header / 2, IM_COL32(255, 255, 255, 255), "Enjoying Stonewood?", ease);
    CentredText(dl, font, 24 * u, width / 2, card.y + header + 30 * u, IM_COL32(96, 70, 44, 255), "Tap a star to rate the game", ease);
    float starR = 27 * u, gap = 66 * u;
    for (int i = 0; i < 5; ++i) {
        float cx = width / 2 + (static_cast<float>(i) - 2) * gap, cy = card.y + header + 90 * u;
        bool lit = i < m_stars;
        Star(dl, cx, cy, starR, lit ? IM_COL32(255, 204, 40, static_cast<int>(255 * ease)) : IM_COL32(220, 210, 190, static_cast<int>(255 * ease)),
             IM_COL32(150, 100, 30, static_cast<int>(255 * ease)));
        // Each box is as wide as the spacing, so neighbours meet without a dead gap; on a shared
        // edge the later star wins.
        m_starBox[i] = {cx - gap / 2, cy - starR, gap, 2 * starR};
    }
    // Two buttons and three margins of 22 units fill the width: a 520-unit card gives buttons of
    // 227.
    float bw = (w - 3 * 22 * u) / 2, bh = 64 * u, by = card.bottom() - bh - 20 * u;
    m_later = {card.x + 22 * u, by, bw, bh};
    m_rate = {card.right() - 22 * u - bw, by, bw, bh};
    BigButton(dl, font, m_later, "Not now", ButtonKind::Second, ease);
    BigButton(dl, font, m_rate, "Rate", ButtonKind::Main, ease);
    if (layout) layout->Add({"window", "Enjoying Stonewood?\nTap a star to rate the game\nNot now\nRate", card.x, card.y, card.w, card.h});
}

void ReviewCard::Tap(float x, float y) {
    for (int i = 0; i < 5; ++i)
        if (m_starBox[i].Contains(x, y)) m_stars = i + 1;
    if (m_rate.Contains(x, y) || m_later.Contains(x, y)) m_asked = false;
}
