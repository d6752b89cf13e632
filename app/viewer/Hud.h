#pragma once
#include <string>

#include "app/viewer/CardLayout.h"
#include "app/viewer/EndScreen.h"
#include "app/viewer/HitLook.h"
#include "app/viewer/HudLayout.h"
#include "app/viewer/Mat4.h"

class World;
class Widget;
class ScreenLayout;
class PauseMenu;
struct ImDrawList;
struct ImFont;

// Draws the widgets of the scene with ImGui's draw lists: the world's health bars, the world's
// labels as cards (CardLayout), the screen widgets as blocks placed for the window's shape
// (HudLayout), a panel of the game over the dimmed world, the pause menu, the loading screen
// over everything, and the joystick while it is touched.
class Hud {
public:
    // `pause` is the open pause menu, or null; `layout`, when given, hears everything drawn.
    void Draw(World& world, ImDrawList* dl, ImFont* font, float width, float height, const Mat4& viewProj, PauseMenu* pause,
              ScreenLayout* layout);
    // The button or toggle under a point of the window, if any (top-most first). While a panel
    // of the game is up, only its own.
    Widget* Pick(World& world, float x, float y, float width, float height, const Mat4& viewProj);
    // Damage numbers to draw this frame, rising over the characters hit.
    void SetHits(const std::vector<HitLook::Number>* numbers) { m_hitNumbers = numbers; }
    // How dark the window goes on its way out of the scene, 0 to 1.
    void SetFadeOut(float darkness) { m_fadeOut = darkness; }
    // The last frame drawn was the first of a scene.
    bool SceneBegan() const { return m_sinceScene == 0; }
    // The joystick drag, drawn as a ring and a knob.
    void SetStick(bool active, float ox, float oy, float kx, float ky) {
        m_stickActive = active;
        m_ox = ox; m_oy = oy; m_kx = kx; m_ky = ky;
    }

private:
    void DrawBlock(const HudLayout::Block& b, ImDrawList* dl, ImFont* font, float width, float height, float alpha);
    void DrawCard(const CardLayout::Card& c, ImDrawList* dl, ImFont* font);
    struct WorldBar {
        Widget* widget;
        ScreenBox box;
        bool nearPlayer;  // the player's own and those beside it: the cards make way for them
    };
    std::vector<WorldBar> WorldBars(World& world, float width, float height, const Mat4& viewProj) const;
    // Bars under a card or the HUD give way to it, except those beside the player.
    void DrawWorldBars(const std::vector<WorldBar>& bars, const std::vector<ScreenBox>& over, ImDrawList* dl, ScreenLayout* layout);

    // The hint on screen: one at a time, the one that came up last.
    const HudLayout::Block* ChooseHint(const std::vector<HudLayout::Block>& blocks);
    void DrawBanner(const HudLayout::Block& b, ImDrawList* dl, ImFont* font, float width, float height);

    HudLayout m_hud;
    const std::vector<HitLook::Number>* m_hitNumbers = nullptr;
    struct HintSeen {
        Widget* widget;
        int since;
    };
    std::vector<HintSeen> m_hintsSeen;
    EndScreenTally m_figures;
    EndScreen m_end;
    int m_sinceScene = 1 << 20;  // frames drawn since the scene began: it fades in from black
    float m_fadeOut = 0;
    CardLayout m_cards;
    bool m_built = false;
    float m_width = 0, m_height = 0;
    bool m_stickActive = false;
    float m_ox = 0, m_oy = 0, m_kx = 0, m_ky = 0;
};

// Where a world widget is drawn in window pixels (y down); false when it is behind the camera.
bool WidgetRect(const Widget& w, float width, float height, const Mat4& viewProj, float& x, float& y, float& rw, float& rh);
