#pragma once
#include <cstdint>

#include "platform/audio/MusicParams.h"
#include "platform/audio/SoundBuffer.h"

namespace bf {

// Renders a music loop once, at start-up, for a looping voice to play. Every note is its instrument's
// sound, transposed and placed at its step; a note still ringing at the loop's end carries on from the
// loop's start, so the last sample leads into the first as if the loop had been played twice.
class Sequencer {
public:
    // Mono at kAudioSampleRateHz, exactly LoopSampleCount samples. Expects validated parameters;
    // out-of-range values are clamped first.
    static SoundBuffer Render(const MusicParams& params);

    // The loop's length, the step grid rounded to whole samples (the grid never drifts from the tempo:
    // each step starts at its own rounded time, not at the sum of rounded step lengths).
    static int64_t LoopSampleCount(const MusicParams& params);
    static int64_t StepStartSample(const MusicParams& params, int32_t step);
};

}  // namespace bf
