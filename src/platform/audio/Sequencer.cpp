/*
 * Mixes a music loop from its tracks: each step's note is rendered through the synthesizer, scaled
 * by gain and added into one buffer of fixed length. StepStartSample gives both the note positions
 * and, through LoopSampleCount, the buffer's length, so the two agree.
 */
#include "platform/audio/Sequencer.h"

#include <cmath>
#include <map>

#include "platform/audio/ParamChecks.h"
#include "platform/audio/Synthesizer.h"

namespace bf {
namespace {

// Twelve notes make an octave: kTuningNote gives a ratio of 1, twelve notes above it 2, twelve
// below 0.5.
SoundBuffer RenderNote(const SoundParams& instrument, int32_t note)
{
    return Synthesizer::RenderTransposed(instrument, float(std::exp2(double(note - MusicTrack::kTuningNote) / 12.0)));
}

}  // namespace

int64_t Sequencer::StepStartSample(const MusicParams& params, int32_t step)
{
    // A step 5142.857 samples long puts step 4 at 20571; four rounded lengths of 5143 would reach
    // 20572.
    return std::llround(double(step) * params.StepSeconds() * kAudioSampleRateHz);
}

int64_t Sequencer::LoopSampleCount(const MusicParams& params) { return StepStartSample(params, params.stepCount); }

SoundBuffer Sequencer::Render(const MusicParams& authored)
{
    MusicParams params = authored;
    ClampParams(params);
    SoundBuffer loop;
    const int64_t length = LoopSampleCount(params);
    loop.samples.assign(size_t(length), 0.0f);
    for (const MusicTrack& track : params.tracks) {
        if (track.notes.empty() || track.instrument.layers.empty()) {
            continue;
        }
        // Kept per track because the key is the note alone, and the next track may have another
        // instrument.
        std::map<int32_t, SoundBuffer> rendered;  // each distinct note once, however often it is played
        const float gain = track.gain * params.gain;
        for (int32_t step = 0; step < params.stepCount; ++step) {
            // A pattern shorter than the loop repeats: with 4 notes, step 5 plays notes[1].
            const int32_t note = track.notes[size_t(step) % track.notes.size()];
            if (note == MusicTrack::kRest) {
                continue;
            }
            auto it = rendered.find(note);
            if (it == rendered.end()) {
                it = rendered.emplace(note, RenderNote(track.instrument, note)).first;
            }
            const std::vector<float>& samples = it->second.samples;
            // Wrapping, however many times round: a note longer than the loop overlaps itself.
            int64_t at = StepStartSample(params, step) % length;
            for (float sample : samples) {
                loop.samples[size_t(at)] += sample * gain;
                if (++at == length) {
                    at = 0;
                }
            }
        }
    }
    return loop;
}

}  // namespace bf
