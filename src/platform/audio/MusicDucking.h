#pragma once

namespace bf {

// How the music bus makes room for a sting: down to `duckedGain` while any sting plays on an audible
// bus, then back up. Straight-line ramps, so neither move clicks.
struct MusicDucking {
    float duckedGain = 0.3f;     // 0..1 of the music's own gain (0.3 is about -10 dB)
    float downSeconds = 0.08f;   // full to ducked
    float upSeconds = 0.6f;      // ducked back to full, after the last sting ends
};

}  // namespace bf
