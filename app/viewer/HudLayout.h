#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/viewer/ScreenBox.h"

class World;
class Widget;
class GameObject;

// Places the screen widgets of a scene as blocks. A block is a group of HUD objects whose
// rectangles touch (a bar with its back, label and percentage; the resource rows with their
// boxes; a panel with its buttons). The level's anchors, offsets and sizes stay the design; the
// layout makes them fit any window shape: a block larger than the window shrinks about its
// anchor, one that sticks out moves in, and a block that covers another one moves away from it
// vertically. The bars along the top keep their place, then the corners, then the rest give
// way, each by the room all of its parts can take, shown or not.
class HudLayout {
public:
    enum class Kind {
        Plain,     // bars, counters, buttons
        Hint,      // texts alone: hints, countdowns, alerts
        Panel,     // a window of the game with buttons or toggles: settings, victory, defeat, respawn
        Backdrop,  // covers the whole window: the loading screen
    };
    struct Item {
        Widget* widget = nullptr;
        ScreenBox box;     // where it is drawn
        float scale = 1;   // of its size and text
        bool background = false;  // a box behind others of its block: drawn fitted to them
        bool onFill = false;      // a text standing on a bar's fill: drawn white to read on any colour
    };
    struct Block {
        Kind kind = Kind::Plain;
        std::vector<Item> items;
        ScreenBox bounds;  // of what is drawn
        // Of everything the block can show, hidden parts too: its place is kept for it, so that
        // nothing moves when a row or a counter comes and goes.
        ScreenBox slot;
        bool empty = false;  // only boxes, nothing in them: nothing is drawn
        std::string text;  // the texts shown, one per line
    };
    // Measures a text at a font size in pixels.
    using Measure = std::function<void(const std::string& text, float fontPx, float& width, float& height)>;

    void Build(World& world, float width, float height, const Measure& measure);
    const std::vector<Block>& blocks() const { return m_blocks; }
    // The top-most panel on screen, or null.
    const Block* modal() const;
    Block* modal() { return const_cast<Block*>(static_cast<const HudLayout*>(this)->modal()); }
    const Block* backdrop() const;

    static constexpr float kMargin = 6;      // from the window's edges and between blocks
    static constexpr float kBoxPadding = 6;  // a box around its rows

private:
    // The two progress bars' captions start at one x, as the bars do.
    void AlignBarCaptions();
    // The opponent's flag and name stand on the Enemy bar, after its caption.
    void SeatOpponentOnItsBar(World& world, float height, const Measure& measure);
    std::vector<Block> m_blocks;
};
