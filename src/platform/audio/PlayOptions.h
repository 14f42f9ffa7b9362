#pragma once
#include "platform/audio/AudioBus.h"

namespace bf {

// How one sound is played. Out-of-range values are brought into range: a pan computed from a screen
// position off the screen's edge is simply hard left or right.
struct PlayOptions {
    AudioBus bus = AudioBus::Effects;
    float gain = 1.0f;    // linear, 0..4
    float pan = 0.0f;     // -1 hard left .. 1 hard right; equal power, so a sweep keeps its loudness
    float rate = 1.0f;    // 0.25..4: playback speed and pitch together (2 is an octave up)
    bool loop = false;    // plays until stopped, its end joined to its start: music
    bool sting = false;   // the music bus ducks while it plays: the win and the loss
    // 0..kMaxDelaySeconds after the start of the next block: a run of coins that landed together
    // still chimes one after the other, each exact to its sample.
    float delaySeconds = 0.0f;

    static constexpr float kMaxDelaySeconds = 10.0f;
};

}  // namespace bf
