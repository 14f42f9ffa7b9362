// The music loop: its length, where its notes fall, their pitch, and the seam where it wraps.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "platform/audio/Sequencer.h"

namespace bf {
namespace {
using namespace audiotest;

// A plucked sine tuned to A4.
SoundParams Pluck(float releaseSeconds = 0.05f)
{
    SoundLayer layer;
    layer.envelope = {.attackSeconds = 0.002f, .decaySeconds = 0.05f, .sustainLevel = 0.5f, .sustainSeconds = 0.0f,
                      .releaseSeconds = releaseSeconds};
    return {.gain = 1.0f, .seed = 1, .layers = {layer}};
}

MusicParams OneTrack(std::vector<int32_t> notes, int32_t steps, float releaseSeconds = 0.05f)
{
    MusicParams music;
    music.tempoBpm = 120.0f;
    music.stepsPerBeat = 4;
    music.stepCount = steps;
    music.tracks.push_back({.instrument = Pluck(releaseSeconds), .gain = 1.0f, .notes = std::move(notes)});
    return music;
}

TEST(Sequencer, LoopLastsItsStepsAtTheTempo)
{
    struct Row {
        float bpm;
        int32_t stepsPerBeat;
        int32_t steps;
    };
    for (const Row& row : {Row{120.0f, 4, 16}, Row{110.0f, 4, 32}, Row{97.0f, 3, 24}}) {
        SCOPED_TRACE(row.bpm);
        MusicParams music = OneTrack({60}, row.steps);
        music.tempoBpm = row.bpm;
        music.stepsPerBeat = row.stepsPerBeat;
        const auto expected = int64_t(std::llround(60.0 / (double(row.bpm) * row.stepsPerBeat) * row.steps * kRate));
        EXPECT_EQ(Sequencer::LoopSampleCount(music), expected);
        EXPECT_EQ(Sequencer::Render(music).SampleCount(), expected);
    }
}

TEST(Sequencer, NotesSoundOnTheirStepsAndRestsAreSilent)
{
    // 16 steps of 6000 samples; the four-step pattern repeats: notes on steps 0, 4, 8, 12.
    const MusicParams music = OneTrack({69, -1, -1, -1}, 16);
    const SoundBuffer loop = Sequencer::Render(music);
    for (int32_t step = 0; step < 16; ++step) {
        SCOPED_TRACE(step);
        const int64_t start = Sequencer::StepStartSample(music, step);
        ASSERT_EQ(start, step * 6000);
        const std::span<const float> stepSamples = std::span(loop.samples).subspan(size_t(start), 6000);
        if (step % 4 == 0) {
            EXPECT_EQ(stepSamples[0], 0.0f);
            EXPECT_GT(Peak(stepSamples.subspan(0, 200)), 0.3f) << "sounds at once";
        } else {
            EXPECT_EQ(Peak(stepSamples), 0.0f) << "a rest, and the note before has died away";
        }
    }
}

TEST(Sequencer, NotesTransposeTheInstrument)
{
    struct Row {
        int32_t note;
        double hz;
    };
    for (const Row& row : {Row{69, 440.0}, Row{81, 880.0}, Row{57, 220.0}, Row{60, 261.63}}) {
        SCOPED_TRACE(row.note);
        const SoundBuffer loop = Sequencer::Render(OneTrack({row.note}, 1, 0.05f));
        EXPECT_NEAR(MeasureFrequency(std::span(loop.samples).subspan(200, 4000)), row.hz, row.hz * 0.003);
    }
}

TEST(Sequencer, TailsWrapRoundSoTheLoopHasNoSeam)
{
    // A note on the last step with a release far longer than a step: its tail belongs at the start.
    const std::vector<int32_t> notes = {64, -1, -1, -1, 67, -1, -1, 71};
    const MusicParams once = OneTrack(notes, 8, 0.6f);
    MusicParams twice = once;
    twice.stepCount = 16;
    const SoundBuffer loop = Sequencer::Render(once);
    const SoundBuffer longer = Sequencer::Render(twice);
    const size_t length = loop.samples.size();
    ASSERT_EQ(longer.samples.size(), 2 * length);
    EXPECT_GT(Peak(std::span(loop.samples).subspan(0, 100)), 0.01f) << "the first step is not a clean start";
    // Played on repeat, the loop is the steady state of the pattern: the second pass of a twice-as-long
    // rendering, where the tails of the first pass have already arrived.
    for (size_t i = 0; i < length; ++i) {
        ASSERT_NEAR(loop.samples[i], longer.samples[length + i], 1e-5f) << "sample " << i;
    }
}

}  // namespace
}  // namespace bf
