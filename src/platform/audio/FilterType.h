#pragma once
#include <cstdint>

#include "platform/audio/ParamEnumName.h"

namespace bf {

enum class FilterType : int32_t {
    None = 0,
    LowPass = 1,   // keeps what lies below the cutoff
    HighPass = 2,  // keeps what lies above it
    BandPass = 3,  // keeps a band around it; the resonance narrows the band
};

inline constexpr ParamEnumName kFilterTypeNames[] = {
    {"None", 0}, {"LowPass", 1}, {"HighPass", 2}, {"BandPass", 3},
};

}  // namespace bf
