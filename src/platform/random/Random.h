#pragma once
#include <cstdint>

namespace bf {

// The one engine-wide generator. The same seed, content and input give the same run, so nothing
// outside the game's logic (rendering, particles) may draw from it.
class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int32_t Range(int32_t minInclusive, int32_t maxExclusive);
    // Uniform in [min, max], both ends included.
    static float Range(float min, float max);
    static uint64_t CurrentSeed();

private:
    static uint64_t Next();
};

}  // namespace bf
