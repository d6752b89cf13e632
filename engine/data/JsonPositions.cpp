/*
 * Turns byte offsets recorded for JSON values into line and column text, using a table of line
 * starts.
 */
#include "engine/data/JsonPositions.h"

#include <algorithm>

void JsonPositions::SetText(const std::string& text) {
    lineStarts = {0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') lineStarts.push_back(i + 1);
}

std::string JsonPositions::Describe(const Json* value) const {
    auto it = value ? at.find(value) : at.end();
    if (it == at.end() || lineStarts.empty()) return "";
    auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), it->second) - lineStarts.begin();
    size_t column = it->second - lineStarts[static_cast<size_t>(line - 1)] + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
