#pragma once
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundParams.h"

namespace bf {

// Makes effects from parameters, once, at start-up: nothing here is cheap enough for a frame. Each
// layer is an oscillator or noise, through a resonant filter, shaped by its envelope, placed at its
// delay; the layers add up and the sound's gain scales the sum.
class Synthesizer {
public:
    // Mono at kAudioSampleRateHz, as long as its latest-ending layer. Expects validated parameters;
    // out-of-range values are clamped first, so bad content can neither crash it nor run it away.
    static SoundBuffer Render(const SoundParams& params);
    // The same with every layer's frequencies multiplied by `frequencyRatio` (2 is an octave up),
    // after the clamp: a high note on a high layer may pass the authored 20 kHz, and the oscillators
    // keep themselves below the Nyquist frequency anyway. Filters stay where they were authored.
    static SoundBuffer RenderTransposed(const SoundParams& params, float frequencyRatio);
};

}  // namespace bf
