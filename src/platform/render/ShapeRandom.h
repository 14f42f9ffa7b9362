#pragma once
#include <cstdint>

namespace bf {

// Shape jitter has its own tiny generator so that building a mesh never touches the game's random
// sequence, and the same seed always gives the same shape.
class ShapeRandom {
public:
    explicit ShapeRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    float Range(float lo, float hi)
    {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        const float unit = static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
        return lo + (hi - lo) * unit;
    }

private:
    uint64_t state;
};

}  // namespace bf
