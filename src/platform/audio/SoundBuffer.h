#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace bf {

// One rendered effect or music loop: mono samples at kAudioSampleRateHz, made once at start-up and
// shared read-only by every voice that plays it.
struct SoundBuffer {
    std::vector<float> samples;

    int64_t SampleCount() const { return int64_t(samples.size()); }
    double DurationSeconds() const { return double(samples.size()) / kAudioSampleRateHz; }
};

}  // namespace bf
