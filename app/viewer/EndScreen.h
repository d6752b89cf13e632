#pragma once
#include "app/viewer/HudLayout.h"
#include "app/viewer/EndScreenTally.h"

class ScreenLayout;
struct ImDrawList;
struct ImFont;

// The level's victory or defeat panel drawn as a window of the game: its title in a header,
// the figures of the match, the panel's first button (the way on) large and its second one
// smaller under it, and confetti behind it after a win. Arrange moves the panel's own buttons
// to where they are drawn, so that a press finds them there; the panel's back picture goes.
class EndScreen {
public:
    void Arrange(HudLayout::Block& panel, float width, float height);
    void Draw(ImDrawList* dl, ImFont* font, const HudLayout::Block& panel, bool victory, const EndScreenTally& figures, float width, float height,
              double clock, ScreenLayout* layout) const;

private:
    ScreenBox m_window, m_header, m_figures;
};
