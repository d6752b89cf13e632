#pragma once
#include <cstdint>

#include "engine/core/Vector3.h"

// The program's one seedable generator. The mapping from bits to values is our own, so a run
// replays exactly on every platform.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    uint32_t NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }

    // Integer in [a, b); a when a >= b.
    int Range(int a, int b);
    // Float in [a, b], both ends possible.
    float Range(float a, float b);
    float Value() { return Range(0.0f, 1.0f); }
    Vector3 InsideUnitSphere();
    // The mapping of 32 random bits onto [0, 1]: the top 24 bits, all zeros giving 0 and all
    // ones giving 1.
    static float UnitFromBits(uint32_t bits) {
        return static_cast<float>(bits >> 8) / static_cast<float>((1u << 24) - 1);
    }

private:
    uint64_t m_s[4]{};
};
