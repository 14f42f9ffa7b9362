#pragma once
#include <cstdint>

namespace bf {

enum class WavFormat : int32_t {
    Pcm16 = 0,    // what every tool plays; the mix rounded to 16 bits
    Float32 = 1,  // the mix exactly as the mixer made it
};

}  // namespace bf
