/*
 * Turns a 64-bit seed into a repeatable stream of integers, floats and points. Seed fills the four
 * state words, and every draw advances them through NextU64, so equal seeds replay only if the
 * calls come in the same order.
 */
#include "engine/core/Random.h"

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    // Even seed 0 leaves the state not all zero; from all zeros NextU64 would return 0 forever.
    for (auto& s : m_s) s = SplitMix(x);
}

uint64_t RandomGenerator::NextU64() {  // xoshiro256**
    uint64_t result = Rotl(m_s[1] * 5, 7) * 9;
    uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = Rotl(m_s[3], 45);
    return result;
}

int RandomGenerator::Range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Scales 32 bits to [0, span) without a division: span 10 and 0x80000000 give 5.
    uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(a + static_cast<int64_t>(r));
}

float RandomGenerator::Range(float a, float b) {
    float t = UnitFromBits(NextU32());
    return t >= 1.0f ? b : a + (b - a) * t;
}

Vector3 RandomGenerator::InsideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}
