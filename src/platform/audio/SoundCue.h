#pragma once

namespace bf {

// How the game asks for one effect: on top of what the sound's parameters already make of it.
struct SoundCue {
    float gain = 1.0f;                  // linear, 0..4
    float pitch = 1.0f;                 // 0.25..4: speed and pitch together (2 is an octave up)
    float delaySeconds = 0.0f;          // after the start of this frame's sound
    // Each play lands up to this many semitones either side of `pitch`, so that twenty hits in a row
    // are not one machine-gunned sample. The spread comes from the audio's own generator, never the
    // game's, so sound cannot change how a seeded game goes.
    float pitchJitterSemitones = 0.0f;
};

}  // namespace bf
