#pragma once
#include <string>

#include "engine/reflect/FieldCodec.h"

// Reads a JSON text into a document in time linear in its size, keeping the keys of each object
// in file order (the order is shown: dumps, schema, error lists), and refusing a key that comes
// twice in one object (the later one would silently replace the first).
// Failures are thrown as the JSON library's own exceptions: a parse_error (its byte is where
// the text went wrong; for a repeated key, the end of the second one) or an out_of_range for a
// number no double can hold.
struct JsonPositions;

namespace JsonReader {
// With `positions`, also records where each value stands (see JsonPositions).
Json Parse(const std::string& text, bool ignoreComments, JsonPositions* positions = nullptr);
}  // namespace JsonReader
