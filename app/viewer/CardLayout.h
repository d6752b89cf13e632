#pragma once
#include <string>
#include <vector>

#include "app/viewer/HudLayout.h"
#include "app/viewer/Mat4.h"
#include "app/viewer/ScreenBox.h"
#include "engine/core/Color.h"
#include "engine/scene/Ref.h"

class World;
class Building;

// The world's labels (zone and building panels, signs, pop-ups, banners) as cards on screen.
// The widgets of one place in the world make one card: its title lines, then one row per
// resource with an icon, the name and the "have/need" count, in that column order everywhere.
// Cards never cover each other nor the HUD: the one nearer the player keeps its place, the
// others move aside, shrink and fade, or are left out.
//
// Cards are only where the player can act: none for the opponent's own buildings, none for a
// zone whose price one side has paid in full (nothing is left to buy there). The line under a
// title says what happens there (Build, Rebuild, Hire, Buy, Upgrade), and a building's rows
// show what its stage under construction still takes, whatever its panel last said.
class CardLayout {
public:
    struct Line {
        std::string text;
        Color color;
    };
    struct Row {
        std::string name, count;
        Color nameColor, countColor, icon;
    };
    struct Card {
        std::vector<Line> lines;
        std::vector<Row> rows;
        bool hasTag = false;  // a price or kind icon before the first line
        Color tag;
        std::string tagKind;  // the resource the icon stands for ("Wood"), if any
        Color back{0.08f, 0.1f, 0.16f, 0.75f};  // of the card's box
        ScreenBox box;
        float fontPx = 14;     // of the title; rows a little smaller
        float alpha = 1;
        float distance = 0;    // from the player, in world units
        float anchorX = 0, anchorY = 0;
        bool shown = false;
        std::string text;      // every text of the card, one per line
    };

    void Build(World& world, float width, float height, const Mat4& viewProj, const std::vector<ScreenBox>& obstacles,
               const HudLayout::Measure& measure);
    const std::vector<Card>& cards() const { return m_cards; }

    // Sizes of the parts of a card, in pixels at a title font size.
    static float Padding(float fontPx) { return fontPx * 0.45f; }
    static float RowFont(float fontPx) { return fontPx * 0.9f; }

private:
    void Measure(Card& card, const HudLayout::Measure& measure) const;
    std::vector<Card> m_cards;
    std::vector<Ref<Building>> m_stood;  // buildings that had a stage built: a bare site is a ruin
};
