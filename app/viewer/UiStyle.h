#pragma once
#include <string>

#include "app/viewer/ScreenBox.h"

struct ImDrawList;
struct ImFont;

// The look of the game's own windows (pause, end of match, the rating card): a warm card with a
// coloured header, large rounded buttons with a darker lip under them, sized from the window's
// shorter side so that every shape gets the same proportions.
namespace ui_style {

enum class ButtonKind { Main, Second, Danger };

// Pixels per design pixel: 1 on a 720-pixel short side.
float Unit(float width, float height);
// The card behind a window, with a header band of `headerHeight` in `header` (0 for none).
void Window(ImDrawList* dl, const ScreenBox& box, float unit, unsigned header, float headerHeight, float alpha = 1);
void BigButton(ImDrawList* dl, ImFont* font, const ScreenBox& box, const std::string& label, ButtonKind kind, float alpha = 1);
// Text centred on a point, with a soft shadow.
void CentredText(ImDrawList* dl, ImFont* font, float px, float cx, float cy, unsigned colour, const std::string& text, float alpha = 1);
// A five-pointed star, filled or as an outline.
void Star(ImDrawList* dl, float cx, float cy, float radius, unsigned fill, unsigned edge);
// A dark veil over the whole window.
void Veil(ImDrawList* dl, float width, float height, float alpha);

}  // namespace ui_style
