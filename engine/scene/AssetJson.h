#pragma once
#include <initializer_list>
#include <string>

#include "engine/reflect/FieldCodec.h"

namespace AssetJson {
// False, with `error` naming the first key of `j` that is not one of `keys` (prefixed by `where`).
inline bool OnlyKeys(const Json& j, std::initializer_list<const char*> keys, const std::string& where, std::string& error) {
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) {
            error = where + "unknown key \"" + k + "\"";
            return false;
        }
    }
    return true;
}
}  // namespace AssetJson
