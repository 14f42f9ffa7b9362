#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/MusicTrack.h"

namespace bf {

// A music loop: tracks of notes on a grid of steps. The loop lasts stepCount steps of
// 60 / (tempoBpm * stepsPerBeat) seconds each, and its end joins its start without a seam.
struct MusicParams {
    static constexpr size_t kMaxTracks = 16;

    float tempoBpm = 110.0f;     // 40..300 beats per minute
    int32_t stepsPerBeat = 4;    // 1..16: 4 makes each step a sixteenth note in 4/4
    int32_t stepCount = 32;      // 1..1024 steps in the loop
    float gain = 1.0f;           // 0..4, linear, on the whole loop
    std::vector<MusicTrack> tracks;  // 1..16

    double StepSeconds() const { return 60.0 / (double(tempoBpm) * stepsPerBeat); }

    template <class Visitor>
    void Fields(Visitor& v)
    {
        v.Float("tempoBpm", tempoBpm, 40.0f, 300.0f);
        v.Int("stepsPerBeat", stepsPerBeat, 1, 16);
        v.Int("stepCount", stepCount, 1, 1024);
        v.Float("gain", gain, 0.0f, 4.0f);
        v.List("tracks", tracks, 1, kMaxTracks);
    }
};

}  // namespace bf
