#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/SoundLayer.h"

namespace bf {

// A whole effect as a level designer tunes it: a few layers summed, each with its own gain and start
// delay. Rendered once at start-up; the seed makes its noise the same on every run and machine.
struct SoundParams {
    static constexpr size_t kMaxLayers = 8;

    float gain = 1.0f;                // 0..4, linear, on the sum of the layers
    int32_t seed = 1;                 // 0..2147483647: which noise pattern
    std::vector<SoundLayer> layers;   // 1..8

    template <class Visitor>
    void Fields(Visitor& v)
    {
        v.Float("gain", gain, 0.0f, 4.0f);
        v.Int("seed", seed, 0, 2147483647);
        v.List("layers", layers, 1, kMaxLayers);
    }
};

}  // namespace bf
