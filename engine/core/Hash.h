#pragma once
#include <cstdint>
#include <string_view>

// The fixed 32-bit string hash used for animator state and parameter names (FNV-1a).
constexpr int32_t StringToHash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}
