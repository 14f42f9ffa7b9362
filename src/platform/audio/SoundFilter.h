#pragma once
#include <cstdint>

#include "platform/audio/FilterType.h"

namespace bf {

// A resonant filter on one layer, its cutoff sweeping exponentially from start to end over the layer.
struct SoundFilter {
    FilterType type = FilterType::None;
    float cutoffHz = 1000.0f;     // 20..20000 at the layer's start (a band-pass's centre)
    float cutoffEndHz = 1000.0f;  // 20..20000 at the layer's end
    float resonance = 0.707f;     // Q, 0.5..20: 0.707 is flat; higher rings and whistles at the cutoff

    template <class Visitor>
    void Fields(Visitor& v)
    {
        auto typeValue = int32_t(type);
        v.Enum("type", typeValue, kFilterTypeNames);
        type = FilterType(typeValue);
        v.Float("cutoffHz", cutoffHz, 20.0f, 20000.0f);
        v.Float("cutoffEndHz", cutoffEndHz, 20.0f, 20000.0f);
        v.Float("resonance", resonance, 0.5f, 20.0f);
    }
};

}  // namespace bf
