/*
 * Turns the items gathered for a frame into JSON text and writes it to a file, replacing what was
 * there.
 */
#include "app/viewer/ScreenLayout.h"

#include <fstream>
#include <nlohmann/json.hpp>

std::string ScreenLayout::Json(int width, int height, bool paused) const {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (auto& i : m_items)
        items.push_back({{"kind", i.kind}, {"text", i.text}, {"rect", {i.x, i.y, i.width, i.height}}});
    nlohmann::ordered_json out = {{"width", width}, {"height", height}, {"paused", paused}, {"items", items}};
    return out.dump(1) + "\n";
}

bool ScreenLayout::Write(const std::string& path, int width, int height, bool paused, std::string& error) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << Json(width, height, paused);
    // Pushes buffered bytes out so that a failed write shows in the stream's state before the
    // test; a failed open shows there too.
    f.flush();
    if (!f) {
        error = path + ": the layout could not be written";
        return false;
    }
    return true;
}
