#pragma once
#include <cstdint>

#include "platform/audio/ParamEnumName.h"

namespace bf {

// What a synthesiser layer sounds before its filter and envelope.
enum class Waveform : int32_t {
    Sine = 0,
    Triangle = 1,
    Square = 2,      // its duty sets the share of the cycle spent high
    Saw = 3,
    Noise = 4,       // white: every frequency equally; hiss, splashes, crumbles
    BrownNoise = 5,  // falls 6 dB per octave: rumbles, thuds, wind
};

inline constexpr ParamEnumName kWaveformNames[] = {
    {"Sine", 0}, {"Triangle", 1}, {"Square", 2}, {"Saw", 3}, {"Noise", 4}, {"BrownNoise", 5},
};

}  // namespace bf
