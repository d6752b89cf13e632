#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/FieldCodec.h"

// Where each value of a parsed document stands in its text, so that an error about a value can
// name its line and column. A member of an object is placed at its key, an item of a list at its
// first character. The addresses are those of the values inside the document: they hold as long
// as the document is not changed (moving the whole document keeps them, except the root's own).
struct JsonPositions {
    std::unordered_map<const Json*, size_t> at;
    std::vector<size_t> lineStarts;  // byte offset of each line's first character

    void SetText(const std::string& text);
    // "line L, column C", or "" when the value is not known.
    std::string Describe(const Json* value) const;
};
