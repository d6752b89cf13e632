#pragma once
#include <imgui.h>

class Image;

// Pictures named "Flag..." (a side's flag in the top bar) are drawn as a flag on its pole: the
// cloth in the picture's colour, waving, with a pale cross and a darker border, and the
// picture's label under it, faded by `alpha`. Returns false, drawing nothing, for any other
// picture.
bool DrawFlagPicture(ImDrawList* dl, const Image& image, ImVec2 topLeft, ImVec2 bottomRight, float alpha);
