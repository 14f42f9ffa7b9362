#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/SoundParams.h"

namespace bf {

// One line of the music loop: an instrument and the note it plays on each step. The instrument is an
// effect whose layer frequencies are the pitch of A4 (MIDI note 69, 440 Hz); each note transposes those
// frequencies (filters stay put, like a real instrument's body). A note rings for its instrument's
// whole envelope, over later steps if it is long; its tail wraps round to the loop's start.
struct MusicTrack {
    static constexpr int32_t kRest = -1;
    static constexpr int32_t kTuningNote = 69;  // A4: the instrument's frequencies as written
    static constexpr size_t kMaxNotes = 1024;

    SoundParams instrument;
    float gain = 1.0f;            // 0..4, linear
    std::vector<int32_t> notes;   // one per step: a MIDI note 0..127 (60 is middle C) or -1, a rest;
                                  // shorter than the loop, the pattern repeats to fill it

    template <class Visitor>
    void Fields(Visitor& v)
    {
        v.Struct("instrument", instrument);
        v.Float("gain", gain, 0.0f, 4.0f);
        v.IntList("notes", notes, kRest, 127, 1, kMaxNotes);
    }
};

}  // namespace bf
